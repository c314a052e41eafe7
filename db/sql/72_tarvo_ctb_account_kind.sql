-- What the bookkeeping checks of the posting plug-in need to know of an account and of a
-- date, beside the entries themselves (tarvo_ctb.generated_entry). The library reads them only
-- through these views; a DBA maps them onto the ERP's own chart and fiscal years
-- (db/oracle/README.md).
set search_path = compat_first, pg_catalog, oracle, tarvo, tarvo_fis, compat, public;

-- The referential chart's code of each of a company's accounts (the mapping the digital
-- bookkeeping asks for). The stand-in's chart has no such column: it lives here.
create table tarvo_ctb.referential_mapping (
  codigo_empresa         numeric  not null,
  codigo_conta_contabil  numeric  not null,
  codigo_referencial     text     not null,
  constraint pk_referential_mapping primary key (codigo_empresa, codigo_conta_contabil)
);

-- TARVO_CTB.ACCOUNT_KIND: one row per account of the chart. ANALITICA 1 when no account of
-- the company sits below it (the only kind that may take entry lines), else 0; ATIVA 1 or 0;
-- CODIGO_REFERENCIAL null when unmapped. The accounts below "1.1" are those from "1.1." up to
-- "1.1/" ("/" follows "." in the binary order): a range the chart's unique key on company and
-- classification answers with one probe, where a LIKE on a pattern built per row reads the
-- whole chart for every account.
create view tarvo_ctb.account_kind as
  select c.codigo_empresa,
         c.codigo_conta_contabil,
         case when exists (select 1 from tarvo_fis.conta_contabil f
                            where f.codigo_empresa = c.codigo_empresa
                              and f.classificacao >= c.classificacao || '.'
                              and f.classificacao < c.classificacao || '/')
              then 0 else 1 end as analitica,
         c.ativa,
         m.codigo_referencial
    from tarvo_fis.conta_contabil c
    left join tarvo_ctb.referential_mapping m
      on m.codigo_empresa = c.codigo_empresa and m.codigo_conta_contabil = c.codigo_conta_contabil;

-- TARVO_CTB.CLOSED_FISCAL_YEAR: the fiscal years no entry may be dated in: closed, or with a
-- closing that stands; from DATA_INICIO up to the start of DATA_SEGUINTE, the day after its
-- last day.
create view tarvo_ctb.closed_fiscal_year as
  select c.codigo_empresa, c.identificador, c.data_inicio,
         date_trunc('day', c.data_final) + interval '1 day' as data_seguinte
    from tarvo_fis.configuracao_exercicio c
   where c.situacao = 'E'
      or exists (select 1 from tarvo_fis.encerramento_exercicio e
                  where e.id_configuracao_exercicio = c.id_configuracao_exercicio
                    and e.data_cancelamento is null);

grant select on tarvo_ctb.account_kind to tarvo_user;
grant select on tarvo_ctb.closed_fiscal_year to tarvo_user;
