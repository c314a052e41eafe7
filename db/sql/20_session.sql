-- Session-private tables: a base table carrying the session's identity and a view with the
-- Oracle name that shows, and lets change, only the current session's rows.
-- A session is (backend pid, backend start): a pid alone may be reused by a later session.
set search_path = compat_first, pg_catalog, oracle, tarvo, tarvo_fis, compat, public;

-- Definer's rights: pg_stat_activity hides backend_start from a role that is not the
-- session's login user (after SET ROLE).
create function tarvo.inicio_sessao() returns timestamptz
  language sql stable security definer set search_path = pg_catalog
as $$ select backend_start from pg_stat_get_activity(pg_backend_pid()) $$;

-- Sessions that have written session-private rows; lets the cleanup find dead ones cheaply.
create table tarvo.sessao_registrada (
  sessao_pid     integer      not null,
  sessao_inicio  timestamptz  not null,
  constraint pk_sessao_registrada primary key (sessao_pid, sessao_inicio)
);

create table tarvo.tarvo_session_dados (
  sessao_pid     integer      not null default pg_backend_pid(),
  sessao_inicio  timestamptz  not null default tarvo.inicio_sessao(),
  name           text,
  c_value        text,
  n_value        numeric
);
create index ix_tarvo_session_dados_sessao on tarvo.tarvo_session_dados (sessao_pid, sessao_inicio);

create table tarvo_fis.inconsistencia_contabilizacao_dados (
  sessao_pid              integer       not null default pg_backend_pid(),
  sessao_inicio           timestamptz   not null default tarvo.inicio_sessao(),
  codigo_empresa          numeric,
  chave                   numeric,
  especie                 text,
  documento               text,
  data                    timestamp(0),
  descricao_erro          text,
  id_integracao_contabil  numeric
);
create index ix_inconsistencia_contabilizacao_dados_sessao
  on tarvo_fis.inconsistencia_contabilizacao_dados (sessao_pid, sessao_inicio);

-- Inconsistencies found by an online posting, kept until grava_inconsistencia writes them
-- or zera_inconsistencia discards them (the package state of the online posting).
create sequence tarvo_fis.sq_inconsistencia_online_pendente;
create table tarvo_fis.inconsistencia_online_pendente (
  id_pendente             bigint        not null default nextval('tarvo_fis.sq_inconsistencia_online_pendente'),
  sessao_pid              integer       not null,
  sessao_inicio           timestamptz   not null,
  codigo_empresa          numeric,
  chave                   numeric,
  especie                 text,
  documento               text,
  data                    timestamp(0),
  descricao_erro          text,
  id_integracao_contabil  numeric
);
create index ix_inconsistencia_online_pendente_sessao
  on tarvo_fis.inconsistencia_online_pendente (sessao_pid, sessao_inicio);

-- Registers the writing session and removes what sessions that have ended left behind.
create function tarvo.limpa_sessoes_encerradas() returns trigger
  language plpgsql security definer set search_path = pg_catalog
as $$
declare
  encerrada record;
begin
  insert into tarvo.sessao_registrada (sessao_pid, sessao_inicio)
  values (pg_backend_pid(), tarvo.inicio_sessao())
  on conflict do nothing;

  for encerrada in
    delete from tarvo.sessao_registrada r
     where not exists (select 1 from pg_stat_get_activity(null) a
                        where a.pid = r.sessao_pid and a.backend_start = r.sessao_inicio)
    returning r.sessao_pid, r.sessao_inicio
  loop
    delete from tarvo.tarvo_session_dados
     where sessao_pid = encerrada.sessao_pid and sessao_inicio = encerrada.sessao_inicio;
    delete from tarvo_fis.inconsistencia_contabilizacao_dados
     where sessao_pid = encerrada.sessao_pid and sessao_inicio = encerrada.sessao_inicio;
  end loop;
  -- Pending findings are written by an autonomous transaction that never registers: clean
  -- them by looking at every owner (the table holds a few rows per failed online posting).
  delete from tarvo_fis.inconsistencia_online_pendente p
   where not exists (select 1 from pg_stat_get_activity(null) a
                      where a.pid = p.sessao_pid and a.backend_start = p.sessao_inicio);
  return null;
end
$$;

create trigger tg_tarvo_session_dados_limpeza before insert on tarvo.tarvo_session_dados
  for each statement execute function tarvo.limpa_sessoes_encerradas();
create trigger tg_inconsistencia_contabilizacao_dados_limpeza
  before insert on tarvo_fis.inconsistencia_contabilizacao_dados
  for each statement execute function tarvo.limpa_sessoes_encerradas();

-- security_barrier: a caller's own functions in WHERE never see other sessions' rows.
create view tarvo.tarvo_session with (security_barrier) as
  select name, c_value, n_value
    from tarvo.tarvo_session_dados
   where sessao_pid = pg_backend_pid()
     and sessao_inicio = tarvo.inicio_sessao();

create view tarvo_fis.inconsistencia_contabilizacao with (security_barrier) as
  select codigo_empresa, chave, especie, documento, data, descricao_erro, id_integracao_contabil
    from tarvo_fis.inconsistencia_contabilizacao_dados
   where sessao_pid = pg_backend_pid()
     and sessao_inicio = tarvo.inicio_sessao();
