-- TARVO_CTB.GENERATED_ENTRY: the journal entries the ERP's generation routine wrote, one row
-- per entry line, as the posting plug-in reads them (the preview of a simulation, the totals
-- of a posting). The library never names the ERP's entries table: a DBA maps this view onto
-- it (db/oracle/generated_entry.md says what each column must hold).
--
-- On the stand-in a journal entry is a document: the lines of one CHAVE, which the routine
-- writes only when their debits and credits agree. The account's classification and name
-- come from the chart; an entry whose account has left the chart keeps its code, without
-- them (left join on the chart's whole key, company and account, which the server drops
-- from a statement that reads neither).
set search_path = compat_first, pg_catalog, oracle, tarvo, tarvo_fis, compat, public;

create view tarvo_ctb.generated_entry as
  select l.codigo_empresa,                 -- company
         l.id_filial,                      -- branch (ID_FILIAL; null: the head office's own)
         l.data,                           -- the entry's date
         l.id_origem,                      -- origin of the movement
         l.chave,                          -- key of the document the entry posts
         l.chave as numero_lancamento,     -- journal entry number: its lines balance each other
         l.codigo_conta_contabil,          -- account
         c.classificacao,                  -- the account's classification ("1.1.01.001")
         c.descricao as descricao_conta,   -- the account's name
         case when l.natureza = 'D' then l.valor else 0 end as debito,
         case when l.natureza = 'C' then l.valor else 0 end as credito,
         l.historico                       -- the line's description
    from tarvo_fis.lancamento_contabil l
    left join tarvo_fis.conta_contabil c
      on c.codigo_empresa = l.codigo_empresa and c.codigo_conta_contabil = l.codigo_conta_contabil;

-- The ERP role reads it like the ERP's own tables (it may read the entries table anyway).
grant select on tarvo_ctb.generated_entry to tarvo_user;
