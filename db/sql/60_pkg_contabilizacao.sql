-- TARVO_FIS.PKG_CONTABILIZACAO: generation of the journal entries from the movement.
set search_path = compat_first, pg_catalog, oracle, tarvo, tarvo_fis, compat, public;

-- Amount in Brazilian notation (1.234,56).
create function tarvo_fis.pkg_contabilizacao$valor_texto(p_valor numeric) returns text
  language sql immutable
as $$ select translate(to_char(p_valor, 'FM999,999,999,999,990.00'), ',.', '.,') $$;

-- Generates the entries of the selection and finds the documents that cannot be posted.
-- Selection: company (0 or less: all), branch key (0 all, 1 head office, else ID_FILIAL + 1),
-- whole days from start to end, origin (0 all); a key (CHAVE) given alone selects that document.
-- Entries generated before for the selection are replaced. A document with any problem gets
-- no entries and one finding: the first problem in the order closed fiscal year, no rule,
-- account missing, account inactive, account of invalid structure, debit and credit unequal.
-- With p_grava_inconsistencias the findings go into the inconsistency table; otherwise they
-- come back as a JSON array (null when there are none).
create function tarvo_fis.pkg_contabilizacao$gera_selecao(
    p_codigo_empresa numeric, p_id_filial numeric, p_data_inicial timestamp,
    p_data_final timestamp, p_id_origem numeric, p_chave numeric,
    p_grava_inconsistencias boolean) returns jsonb
  language plpgsql security definer
  set search_path = compat_first, pg_catalog, oracle, tarvo, tarvo_fis, compat, public, pg_temp
  set work_mem = '256MB'
as $$
declare
  v_fim timestamp := date_trunc('day', p_data_final) + interval '1 day';
  v_inconsistencias jsonb;
begin
  delete from tarvo_fis.lancamento_contabil l
   where case when p_chave is not null then l.chave = p_chave
              else (p_codigo_empresa <= 0 or l.codigo_empresa = p_codigo_empresa)
                   and (p_id_filial = 0 or (p_id_filial = 1 and l.id_filial is null)
                        or l.id_filial = p_id_filial - 1)
                   and l.data >= p_data_inicial and l.data < v_fim
                   and (p_id_origem = 0 or l.id_origem = p_id_origem) end;

  with exercicio_encerrado as (
    select c.codigo_empresa, c.identificador, c.data_inicio,
           date_trunc('day', c.data_final) + interval '1 day' as fim
      from tarvo_fis.configuracao_exercicio c
     where exists (select 1 from tarvo_fis.encerramento_exercicio e
                    where e.id_configuracao_exercicio = c.id_configuracao_exercicio
                      and e.data_cancelamento is null
                      and e.data_base between c.data_inicio and c.data_final)
  ), linhas as (
    select m.*, r.codigo_conta_debito, r.codigo_conta_credito,
           case
             when ex.identificador is not null then 10
             when r.codigo_empresa is null then 20
             when r.codigo_conta_debito is not null and cd.codigo_conta_contabil is null then 31
             when r.codigo_conta_credito is not null and cc.codigo_conta_contabil is null then 32
             when cd.ativa <> 1 then 41
             when cc.ativa <> 1 then 42
             when cd.estrutura_valida = 0 then 51
             when cc.estrutura_valida = 0 then 52
           end as problema,
           ex.identificador as exercicio, cd.classificacao as classificacao_debito,
           cd.descricao as descricao_debito, cc.classificacao as classificacao_credito,
           cc.descricao as descricao_credito
      from tarvo_fis.movimento m
      left join tarvo_fis.regra_contabil r
        on r.codigo_empresa = m.codigo_empresa and r.id_origem = m.id_origem
       and r.id_operacao = m.id_operacao
      left join tarvo_fis.conta_contabil cd
        on cd.codigo_conta_contabil = r.codigo_conta_debito and cd.codigo_empresa = m.codigo_empresa
      left join tarvo_fis.conta_contabil cc
        on cc.codigo_conta_contabil = r.codigo_conta_credito and cc.codigo_empresa = m.codigo_empresa
      left join lateral (select e.identificador from exercicio_encerrado e
                          where e.codigo_empresa = m.codigo_empresa
                            and m.data >= e.data_inicio and m.data < e.fim
                          order by e.data_inicio limit 1) ex on true
     where case when p_chave is not null then m.chave = p_chave
                else (p_codigo_empresa <= 0 or m.codigo_empresa = p_codigo_empresa)
                     and (p_id_filial = 0 or (p_id_filial = 1 and m.id_filial is null)
                          or m.id_filial = p_id_filial - 1)
                     and m.data >= p_data_inicial and m.data < v_fim
                     and (p_id_origem = 0 or m.id_origem = p_id_origem) end
  ), primeiro_problema as (
    select distinct on (l.chave) l.chave, l.problema, l.id_movimento,
           case l.problema
             when 10 then format('Exercício %s encerrado: o documento de %s não pode ser contabilizado.',
                                 l.exercicio, to_char(l.data, 'DD/MM/YYYY'))
             when 20 then format('Não existe regra contábil para a origem %s - %s e a operação %s - %s.',
                                 l.id_origem, o.descricao, l.id_operacao, op.descricao)
             when 31 then format('Conta contábil de débito %s da regra da origem %s e operação %s não está cadastrada no plano de contas.',
                                 l.codigo_conta_debito, l.id_origem, l.id_operacao)
             when 32 then format('Conta contábil de crédito %s da regra da origem %s e operação %s não está cadastrada no plano de contas.',
                                 l.codigo_conta_credito, l.id_origem, l.id_operacao)
             when 41 then format('Conta contábil %s - %s está inativa.', l.classificacao_debito, l.descricao_debito)
             when 42 then format('Conta contábil %s - %s está inativa.', l.classificacao_credito, l.descricao_credito)
             when 51 then format('Conta contábil %s - %s está com a estrutura inválida no plano de contas.',
                                 l.classificacao_debito, l.descricao_debito)
             when 52 then format('Conta contábil %s - %s está com a estrutura inválida no plano de contas.',
                                 l.classificacao_credito, l.descricao_credito)
           end as descricao
      from linhas l
      join tarvo_fis.origem o on o.id_origem = l.id_origem
      join tarvo_fis.operacao_contabil op on op.id_operacao = l.id_operacao
     where l.problema is not null
     order by l.chave, l.problema, l.id_movimento
  ), documentos as (
    select l.chave, min(l.codigo_empresa) as codigo_empresa, min(l.especie) as especie,
           min(l.documento) as documento, min(l.data) as data, min(l.id_movimento) as id_movimento,
           coalesce(sum(l.valor) filter (where l.codigo_conta_debito is not null), 0) as debito,
           coalesce(sum(l.valor) filter (where l.codigo_conta_credito is not null), 0) as credito
      from linhas l
     group by l.chave
  ), inconsistencias as (
    select d.codigo_empresa, d.chave, d.especie, d.documento, d.data,
           coalesce(p.descricao,
                    format('Documento desbalanceado: débitos de %s e créditos de %s.',
                           tarvo_fis.pkg_contabilizacao$valor_texto(d.debito),
                           tarvo_fis.pkg_contabilizacao$valor_texto(d.credito))) as descricao_erro,
           coalesce(p.id_movimento, d.id_movimento) as id_integracao_contabil
      from documentos d
      left join primeiro_problema p on p.chave = d.chave
     where p.chave is not null or d.debito <> d.credito
  ), substituidas as (
    -- generating a document again replaces its earlier finding
    delete from tarvo_fis.inconsistencia_contabilizacao i
     where p_grava_inconsistencias
       and i.especie is distinct from 'PLANO DE CONTAS'
       and i.chave in (select l.chave from linhas l)
  ), gravadas as (
    insert into tarvo_fis.inconsistencia_contabilizacao
           (codigo_empresa, chave, especie, documento, data, descricao_erro, id_integracao_contabil)
    select codigo_empresa, chave, especie, documento, data, descricao_erro, id_integracao_contabil
      from inconsistencias
     where p_grava_inconsistencias
     order by data, chave
  ), lancamentos as (
    insert into tarvo_fis.lancamento_contabil
           (codigo_empresa, id_filial, id_origem, chave, especie, documento, data, id_movimento,
            codigo_conta_contabil, natureza, valor, historico)
    select l.codigo_empresa, l.id_filial, l.id_origem, l.chave, l.especie, l.documento, l.data,
           l.id_movimento, lado.conta, lado.natureza, l.valor,
           coalesce(l.historico, l.especie || ' ' || l.documento)
      from linhas l
      cross join lateral (values ('D', l.codigo_conta_debito), ('C', l.codigo_conta_credito))
                 as lado(natureza, conta)
     where lado.conta is not null
       and not exists (select 1 from inconsistencias i where i.chave = l.chave)
  )
  select jsonb_agg(to_jsonb(i) order by i.data, i.chave) into v_inconsistencias
    from inconsistencias i
   where not p_grava_inconsistencias;
  return v_inconsistencias;
end
$$;

-- Generates the accounting entries of the selection and records in the inconsistency table
-- every document that it cannot post. Commits nothing.
create procedure tarvo_fis.pkg_contabilizacao$gera_contabilizacao(
    p_codigo_empresa numeric, p_id_filial numeric, p_data_inicial date,
    p_data_final timestamp, p_id_origem numeric)
  language plpgsql security definer
  set search_path = compat_first, pg_catalog, oracle, tarvo, tarvo_fis, compat, public, pg_temp
as $$
begin
  perform tarvo_fis.pkg_contabilizacao$gera_selecao(
    p_codigo_empresa, p_id_filial, p_data_inicial, p_data_final, p_id_origem, null, true);
end
$$;
