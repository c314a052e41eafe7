-- Online posting of one document (as the ERP's other programs post when they save one) and
-- TARVO_FIS.PKG_INCONSISTENCIA_CONTABIL, which keeps what such a posting could not post.
-- A failed online posting raises an error whose text holds CTB_ONLINE; the failing
-- transaction is rolled back, so its findings are kept by an autonomous transaction (dblink
-- to this same database) as the session's pending findings, as an Oracle package variable
-- outlives a rollback.
set search_path = compat_first, pg_catalog, oracle, tarvo, tarvo_fis, compat, public;

-- Replaces a session's pending findings; runs in the autonomous transaction. It touches
-- nothing but the pending rows (no cleanup trigger, no session registry): the session that
-- waits for it may hold locks on anything else, and that wait would never end. The session
-- itself never changes its pending rows (zera_inconsistencia only moves a mark), so they are
-- never locked; the lock timeout is a last guard.
create procedure tarvo_fis.pkg_inconsistencia_contabil$substitui_pendentes(
    p_sessao_pid integer, p_sessao_inicio timestamptz, p_inconsistencias jsonb)
  language sql security definer
  set search_path = compat_first, pg_catalog, oracle, tarvo, tarvo_fis, compat, public, pg_temp
  set lock_timeout = '5s'
as $$
  delete from tarvo_fis.inconsistencia_online_pendente
   where sessao_pid = p_sessao_pid and sessao_inicio = p_sessao_inicio;
  insert into tarvo_fis.inconsistencia_online_pendente
         (sessao_pid, sessao_inicio, codigo_empresa, chave, especie, documento, data,
          descricao_erro, id_integracao_contabil)
  select p_sessao_pid, p_sessao_inicio, i.codigo_empresa, i.chave, i.especie, i.documento,
         i.data, i.descricao_erro, i.id_integracao_contabil
    from jsonb_to_recordset(coalesce(p_inconsistencias, '[]')) as i(
           codigo_empresa numeric, chave numeric, especie text, documento text,
           data timestamp(0), descricao_erro text, id_integracao_contabil numeric);
$$;

-- A conninfo value in quotes.
create function tarvo_fis.pkg_inconsistencia_contabil$valor_conexao(p_valor text) returns text
  language sql immutable
as $$ select '''' || replace(replace(p_valor, '\', '\\'), '''', '\''') || '''' $$;

-- Keeps the current session's pending findings in a transaction of their own.
create function tarvo_fis.pkg_inconsistencia_contabil$guarda_pendentes(p_inconsistencias jsonb)
  returns void
  language plpgsql security definer
  set search_path = compat_first, pg_catalog, oracle, tarvo, tarvo_fis, compat, public, pg_temp
as $$
declare
  v_host text := nullif(split_part(current_setting('unix_socket_directories'), ',', 1), '');
  v_conexao text;
begin
  v_conexao := format('host=%s port=%s dbname=%s user=%s application_name=tarvo_autonoma',
    tarvo_fis.pkg_inconsistencia_contabil$valor_conexao(coalesce(trim(v_host), 'localhost')),
    current_setting('port'),
    tarvo_fis.pkg_inconsistencia_contabil$valor_conexao(current_database()),
    tarvo_fis.pkg_inconsistencia_contabil$valor_conexao(current_user));
  perform public.dblink_exec(v_conexao,
    format('call tarvo_fis.pkg_inconsistencia_contabil$substitui_pendentes(%s, %L, %L)',
           pg_backend_pid(), tarvo.inicio_sessao(), p_inconsistencias));
end
$$;

-- Posts one document. When it cannot be posted, its findings become the session's pending
-- findings and the posting fails with CTB_ONLINE.
create procedure tarvo_fis.pkg_contabilizacao_online$contabiliza_documento(p_chave numeric)
  language plpgsql security definer
  set search_path = compat_first, pg_catalog, oracle, tarvo, tarvo_fis, compat, public, pg_temp
as $$
declare
  v_inconsistencias jsonb;
begin
  if not exists (select 1 from tarvo_fis.movimento where chave = p_chave) then
    raise exception 'Documento de chave % não encontrado no movimento.', p_chave;
  end if;
  v_inconsistencias := tarvo_fis.pkg_contabilizacao$gera_selecao(0, 0, null, null, 0, p_chave, false);
  if v_inconsistencias is null then
    return;
  end if;
  perform tarvo_fis.pkg_inconsistencia_contabil$guarda_pendentes(v_inconsistencias);
  raise exception 'CTB_ONLINE: o documento de chave % não foi contabilizado (% inconsistência(s)).',
    p_chave, jsonb_array_length(v_inconsistencias);
end
$$;

-- The newest pending row that zera_inconsistencia discarded. A mark in the session instead of
-- a delete: a deleted (locked) row would make the next autonomous write wait for this
-- session's own transaction.
create function tarvo_fis.pkg_inconsistencia_contabil$descartadas_ate() returns bigint
  language sql stable
as $$ select coalesce(nullif(current_setting('tarvo.pendente_descartado_ate', true), '')::bigint, 0) $$;

-- Writes the pending findings of the session's last failed online posting into the
-- inconsistency table.
create procedure tarvo_fis.pkg_inconsistencia_contabil$grava_inconsistencia()
  language sql security definer
  set search_path = compat_first, pg_catalog, oracle, tarvo, tarvo_fis, compat, public, pg_temp
as $$
  insert into tarvo_fis.inconsistencia_contabilizacao
         (codigo_empresa, chave, especie, documento, data, descricao_erro, id_integracao_contabil)
  select codigo_empresa, chave, especie, documento, data, descricao_erro, id_integracao_contabil
    from tarvo_fis.inconsistencia_online_pendente
   where sessao_pid = pg_backend_pid() and sessao_inicio = tarvo.inicio_sessao()
     and id_pendente > tarvo_fis.pkg_inconsistencia_contabil$descartadas_ate()
   order by data, chave;
$$;

-- Discards the session's pending findings.
create procedure tarvo_fis.pkg_inconsistencia_contabil$zera_inconsistencia()
  language sql security definer
  set search_path = compat_first, pg_catalog, oracle, tarvo, tarvo_fis, compat, public, pg_temp
as $$
  select set_config('tarvo.pendente_descartado_ate',
                    greatest(max(id_pendente), tarvo_fis.pkg_inconsistencia_contabil$descartadas_ate())::text,
                    false)
    from tarvo_fis.inconsistencia_online_pendente
   where sessao_pid = pg_backend_pid() and sessao_inicio = tarvo.inicio_sessao();
$$;
