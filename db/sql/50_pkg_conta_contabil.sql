-- TARVO_FIS.PKG_CONTA_CONTABIL: re-validation of the chart's structure.
set search_path = compat_first, pg_catalog, oracle, tarvo, tarvo_fis, compat, public;

-- What is wrong with an account's structure, or null when it is valid: the classification is
-- numeric levels joined by "."; the declared level is the number of levels; the account one
-- level up exists in the same company and is active.
create function tarvo_fis.pkg_conta_contabil$problema_estrutura(
    p_classificacao text, p_nivel numeric,
    p_superior_existe boolean, p_superior_ativa boolean) returns text
  language sql immutable
as $$
  select case
    when p_classificacao !~ '^[0-9]+(\.[0-9]+)*$' then
      format('classificação "%s" fora do padrão: níveis numéricos separados por ".".', p_classificacao)
    when p_nivel is distinct from (regexp_count(p_classificacao, '\.') + 1) then
      format('nível %s informado não corresponde à classificação %s, que tem %s nível(is).',
             p_nivel, p_classificacao, regexp_count(p_classificacao, '\.') + 1)
    when position('.' in p_classificacao) > 0 and not p_superior_existe then
      format('conta superior %s não cadastrada no plano de contas.',
             regexp_replace(p_classificacao, '\.[^.]*$', ''))
    when position('.' in p_classificacao) > 0 and not p_superior_ativa then
      format('conta superior %s está inativa.', regexp_replace(p_classificacao, '\.[^.]*$', ''))
  end
$$;

-- Re-validates the company's accounts under the root classification (the root itself and
-- everything below it; null or empty means the whole chart), updates ESTRUTURA_VALIDA and
-- records each active account that stays invalid in the inconsistency table.
create procedure tarvo_fis.pkg_conta_contabil$atualizaestruturavalida(
    p_codigo_empresa numeric, p_classificacao_raiz text)
  language plpgsql security definer
  set search_path = compat_first, pg_catalog, oracle, tarvo, tarvo_fis, compat, public, pg_temp
as $$
declare
  v_raiz text := nullif(trim(p_classificacao_raiz), '');
begin
  with avaliadas as (
    select c.codigo_conta_contabil, c.codigo_empresa, c.classificacao, c.descricao, c.ativa,
           tarvo_fis.pkg_conta_contabil$problema_estrutura(
             c.classificacao, c.nivel, s.codigo_conta_contabil is not null,
             coalesce(s.ativa = 1, false)) as problema
      from tarvo_fis.conta_contabil c
      left join tarvo_fis.conta_contabil s
        on s.codigo_empresa = c.codigo_empresa
       and s.classificacao = regexp_replace(c.classificacao, '\.[^.]*$', '')
       and position('.' in c.classificacao) > 0
     where c.codigo_empresa = p_codigo_empresa
       and (v_raiz is null
            or c.classificacao = v_raiz
            or left(c.classificacao, length(v_raiz) + 1) = v_raiz || '.')
  ), atualizadas as (
    update tarvo_fis.conta_contabil c
       set estrutura_valida = case when a.problema is null then 1 else 0 end
      from avaliadas a
     where c.codigo_conta_contabil = a.codigo_conta_contabil
       and c.estrutura_valida <> case when a.problema is null then 1 else 0 end
  ), substituidas as (
    -- an account lies under several roots: keep one finding per account
    delete from tarvo_fis.inconsistencia_contabilizacao i
     using avaliadas a
     where i.especie = 'PLANO DE CONTAS'
       and i.codigo_empresa = a.codigo_empresa
       and i.chave = a.codigo_conta_contabil
  )
  insert into tarvo_fis.inconsistencia_contabilizacao
         (codigo_empresa, chave, especie, documento, data, descricao_erro, id_integracao_contabil)
  select a.codigo_empresa, a.codigo_conta_contabil, 'PLANO DE CONTAS', a.classificacao,
         trunc(sysdate()),
         format('Conta %s - %s: %s', a.classificacao, a.descricao, a.problema), null
    from avaliadas a
   where a.problema is not null
     and a.ativa = 1;
end
$$;
