-- TARVO_CTB: what the posting plug-in keeps beyond the ERP's contract, in a schema of its own
-- (the ERP's tables are never altered): the record of every posting run and simulation, and
-- the scopes (company and period) that sessions hold while they post or simulate.
--
-- The library calls these routines as Oracle allows a routine that writes to be called:
-- procedures in anonymous blocks, and what they answer read back by a plain query of a
-- function that only reads (acquire leaves its refusal, start_run the run's id, in the
-- session, as the Oracle package keeps them in package variables): refusal(), current_run().
--
-- The record survives the run's own transaction without an autonomous transaction: the
-- library writes it by separate statements outside the run. start_run runs (and commits by
-- itself) before the run opens anything; the posting run commits inside its generation
-- block; the simulation rolls back; finish_run runs after that commit or rollback. When a
-- caller already had a transaction open, the simulation's rollback also takes the started
-- row with it: finish_run then writes the whole row again from what it is given. A run whose
-- client or backend dies keeps outcome 'running' with a session that no longer exists; it
-- reads as 'interrupted' at once and is marked so by the next start_run. For a posting that
-- outcome is unknown, not "nothing posted": the server finishes a block whose client died,
-- and the generation may have committed.
--
-- The scope lock: a row of posting_scope per holding session, keyed to the backend (pid and
-- backend start, as pids are reused), so the row of a session that has ended is ignored (and
-- removed) at once, also after pg_terminate_backend. The check and the insert are serialised
-- by transaction advisory locks (a shared global key plus one key per company; a scope of
-- all companies takes the global key exclusively), released only when the insert is
-- committed, so two sessions never both see the scope free.
set search_path = compat_first, pg_catalog, oracle, tarvo, tarvo_fis, compat, public;

create schema if not exists tarvo_ctb;

create sequence tarvo_ctb.sq_posting_run;

create table tarvo_ctb.posting_run (
  id_run          bigint        not null default nextval('tarvo_ctb.sq_posting_run')
                                constraint pk_posting_run primary key,
  kind            text          not null constraint ck_posting_run_kind check (kind in ('posting', 'simulation', 'undo')),
  program         text          not null,
  db_user         text          not null default session_user,
  workstation     text,
  client_address  inet          default inet_client_addr(),
  session_pid     integer       not null default pg_backend_pid(),
  session_start   timestamptz   not null default tarvo.inicio_sessao(),
  started_at      timestamptz   not null default clock_timestamp(),
  finished_at     timestamptz,
  codigo_empresa  numeric       not null,
  id_filial       numeric       not null,
  data_inicial    date,         -- a simulation passes the period unchecked: it may lack a date
  data_final      date,
  id_origem       numeric       not null,
  outcome         text          not null default 'running'
                                constraint ck_posting_run_outcome check (outcome in
                                  ('running', 'posted', 'simulated', 'stopped', 'cancelled',
                                   'refused', 'failed', 'interrupted', 'undone')),
  entries         numeric,
  findings        numeric,
  duration_ms     numeric,     -- start to finish
  message         text,        -- what a user reads (for a failure, the message derived from it)
  work_ms         numeric,     -- the database work alone, without the waits for the user's
                               -- answers and in the viewer (null on rows recorded before it)
  technical       text,        -- a failure's own text (null on rows recorded before it)
  debit           numeric,     -- the selection's journal entries after a posting (read after
  credit          numeric,     -- its commit) or as a simulation generated them: total debits,
  unbalanced      numeric,     -- credits and entries whose two differ; null when unknown
                               -- (and on rows recorded before them); an undo's: what it removed
  undoes_run      numeric,     -- an undo: the posting it removes (null on the other kinds)
  reason          text         -- an undo: why, in the user's words
);
create index ix_posting_run_running on tarvo_ctb.posting_run (id_run) where outcome = 'running';
-- A posting is undone once at most.
create unique index ux_posting_run_undone on tarvo_ctb.posting_run (undoes_run) where outcome = 'undone';

create table tarvo_ctb.posting_scope (
  session_pid     integer       not null default pg_backend_pid(),
  session_start   timestamptz   not null default tarvo.inicio_sessao(),
  codigo_empresa  numeric       not null,
  data_inicial    date          not null,
  data_final      date          not null,
  db_user         text          not null default session_user,
  workstation     text,
  held_since      timestamptz   not null default clock_timestamp(),
  constraint pk_posting_scope primary key (session_pid, session_start)
);

-- Is the backend (pid, start) still alive? Definer's rights: another user's backend_start is
-- hidden from the ERP role.
create function tarvo_ctb.pkg_posting_scope$session_alive(p_pid integer, p_start timestamptz)
  returns boolean
  language sql stable security definer set search_path = pg_catalog
as $$ select exists (select 1 from pg_stat_get_activity(p_pid) a where a.backend_start = p_start) $$;

-- dd/mm/yyyy and dd/mm/yyyy hh24:mi:ss, whatever the session's date style.
create function tarvo_ctb.pkg_posting_scope$text_date(p_date date) returns text
  language sql immutable
as $$ select to_char(p_date, 'DD/MM/YYYY') $$;

-- Takes the scope (company, period) for the calling session. Leaves in the session what
-- refusal() then answers: null when taken, or the message that says who holds an
-- overlapping scope since when. Company 0 or less is every company. A session holds one
-- scope: taking another replaces its own.
create procedure tarvo_ctb.pkg_posting_scope$acquire(
    p_codigo_empresa numeric, p_data_inicial date, p_data_final timestamp, p_workstation text)
  language plpgsql security definer
  set search_path = compat_first, pg_catalog, oracle, tarvo, tarvo_fis, compat, public, pg_temp
  set lock_timeout = '5s'
as $$
declare
  k_global constant integer := hashtext('tarvo_ctb.posting_scope');
  k_company constant integer := hashtext('tarvo_ctb.posting_scope.company');
  v_inicio date := p_data_inicial;
  v_fim date := p_data_final::date;
  v_holder tarvo_ctb.posting_scope%rowtype;
begin
  -- A failure below leaves no answer of an earlier call to be read for this one.
  perform set_config('tarvo_ctb.recusa_escopo', 'Reserva do processamento não concluída.', false);
  if p_codigo_empresa is null or p_data_inicial is null or p_data_final is null then
    raise exception 'Empresa e período são obrigatórios para reservar o processamento.';
  end if;
  if v_fim < v_inicio then
    raise exception 'Período inicial não pode ser maior que o final !';
  end if;
  begin
    if p_codigo_empresa <= 0 then
      perform pg_advisory_xact_lock(k_global, 0);
    else
      perform pg_advisory_xact_lock_shared(k_global, 0);
      perform pg_advisory_xact_lock(k_company, hashtext(p_codigo_empresa::text));
    end if;
  exception when lock_not_available then
    perform set_config('tarvo_ctb.recusa_escopo',
      'Outra sessão está reservando um processamento para esta empresa. Tente novamente em instantes.', false);
    return;
  end;

  delete from tarvo_ctb.posting_scope s
   where not tarvo_ctb.pkg_posting_scope$session_alive(s.session_pid, s.session_start);

  select * into v_holder
    from tarvo_ctb.posting_scope s
   where not (s.session_pid = pg_backend_pid() and s.session_start = tarvo.inicio_sessao())
     and (s.codigo_empresa <= 0 or p_codigo_empresa <= 0 or s.codigo_empresa = p_codigo_empresa)
     and s.data_inicial <= v_fim and v_inicio <= s.data_final
   order by s.held_since
   limit 1;
  if found then
    perform set_config('tarvo_ctb.recusa_escopo',
      format('Já existe um processamento em andamento para %s no período de %s a %s, '
             'iniciado por %s na estação %s em %s. Aguarde o término e tente novamente.',
             case when v_holder.codigo_empresa <= 0 then 'todas as empresas'
                  -- the code as the library writes it (CompanyCode): 01, 02, 900, 1234
                  else 'a empresa ' || to_char(v_holder.codigo_empresa, 'FM9999999999999900') end,
             tarvo_ctb.pkg_posting_scope$text_date(v_holder.data_inicial),
             tarvo_ctb.pkg_posting_scope$text_date(v_holder.data_final),
             v_holder.db_user, coalesce(nullif(v_holder.workstation, ''), '(desconhecida)'),
             to_char(v_holder.held_since, 'DD/MM/YYYY "às" HH24:MI:SS')), false);
    return;
  end if;

  delete from tarvo_ctb.posting_scope s
   where s.session_pid = pg_backend_pid() and s.session_start = tarvo.inicio_sessao();
  insert into tarvo_ctb.posting_scope (codigo_empresa, data_inicial, data_final, workstation)
  values (p_codigo_empresa, v_inicio, v_fim, p_workstation);
  perform set_config('tarvo_ctb.recusa_escopo', '', false);
end
$$;

-- What the session's last acquire answered: null when the scope was taken, else why not.
create function tarvo_ctb.pkg_posting_scope$refusal() returns text
  language sql stable
as $$ select nullif(current_setting('tarvo_ctb.recusa_escopo', true), '') $$;

-- Gives the calling session's scope back (nothing when it holds none).
create procedure tarvo_ctb.pkg_posting_scope$release()
  language sql security definer
  set search_path = compat_first, pg_catalog, oracle, tarvo, tarvo_fis, compat, public, pg_temp
as $$
  delete from tarvo_ctb.posting_scope s
   where s.session_pid = pg_backend_pid() and s.session_start = tarvo.inicio_sessao();
$$;

-- Records the start of a run and leaves its id in the session for current_run(). Runs left
-- 'running' by sessions that have ended are marked 'interrupted' on the way.
create procedure tarvo_ctb.pkg_posting_run$start_run(
    p_kind text, p_program text, p_workstation text, p_codigo_empresa numeric,
    p_id_filial numeric, p_data_inicial date, p_data_final timestamp, p_id_origem numeric)
  language plpgsql security definer
  set search_path = compat_first, pg_catalog, oracle, tarvo, tarvo_fis, compat, public, pg_temp
as $$
declare
  v_id bigint;
begin
  perform set_config('tarvo_ctb.id_run', '', false);
  update tarvo_ctb.posting_run r
     set outcome = 'interrupted'
   where r.outcome = 'running'
     and not tarvo_ctb.pkg_posting_scope$session_alive(r.session_pid, r.session_start);
  insert into tarvo_ctb.posting_run (kind, program, workstation, codigo_empresa, id_filial,
                                     data_inicial, data_final, id_origem)
  values (p_kind, p_program, p_workstation, p_codigo_empresa, p_id_filial, p_data_inicial,
          p_data_final::date, p_id_origem)
  returning id_run into v_id;
  perform set_config('tarvo_ctb.id_run', v_id::text, false);
end
$$;

-- Records the start of an undo of the run p_undoes_run, with the selection of that run, and
-- leaves its id in the session for current_run(). A run that does not exist has no selection
-- to take: refused.
create procedure tarvo_ctb.pkg_posting_run$start_undo(
    p_program text, p_workstation text, p_undoes_run numeric, p_reason text)
  language plpgsql security definer
  set search_path = compat_first, pg_catalog, oracle, tarvo, tarvo_fis, compat, public, pg_temp
as $$
declare
  v_id bigint;
begin
  perform set_config('tarvo_ctb.id_run', '', false);
  update tarvo_ctb.posting_run r
     set outcome = 'interrupted'
   where r.outcome = 'running'
     and not tarvo_ctb.pkg_posting_scope$session_alive(r.session_pid, r.session_start);
  insert into tarvo_ctb.posting_run (kind, program, workstation, codigo_empresa, id_filial,
                                     data_inicial, data_final, id_origem, undoes_run, reason)
  select 'undo', p_program, p_workstation, o.codigo_empresa, o.id_filial, o.data_inicial,
         o.data_final, o.id_origem, o.id_run, p_reason
    from tarvo_ctb.posting_run o
   where o.id_run = p_undoes_run
  returning id_run into v_id;
  if v_id is null then
    raise exception 'O processamento % não existe.', p_undoes_run;
  end if;
  perform set_config('tarvo_ctb.id_run', v_id::text, false);
end
$$;

-- The id of the run the session started last (null before any).
create function tarvo_ctb.pkg_posting_run$current_run() returns numeric
  language sql stable
as $$ select nullif(current_setting('tarvo_ctb.id_run', true), '')::numeric $$;

-- Records how a run ended. Only the session that started it may finish it, and only once.
-- When the started row is gone (rolled back with a transaction the caller had open), the
-- whole row is written again from the arguments, started p_duration_ms before now.
-- p_work_ms, p_technical and the totals came later: a caller that does not pass them leaves
-- them null.
create procedure tarvo_ctb.pkg_posting_run$finish_run(
    p_id_run numeric, p_outcome text, p_entries numeric, p_findings numeric,
    p_duration_ms numeric, p_message text,
    p_kind text, p_program text, p_workstation text, p_codigo_empresa numeric,
    p_id_filial numeric, p_data_inicial date, p_data_final timestamp, p_id_origem numeric,
    p_work_ms numeric default null, p_technical text default null,
    p_debit numeric default null, p_credit numeric default null, p_unbalanced numeric default null)
  language plpgsql security definer
  set search_path = compat_first, pg_catalog, oracle, tarvo, tarvo_fis, compat, public, pg_temp
as $$
begin
  if p_outcome is null or p_outcome = 'running' then
    raise exception 'Resultado inválido para o registro do processamento: %', coalesce(p_outcome, '(nulo)');
  end if;
  update tarvo_ctb.posting_run r
     set outcome = p_outcome, finished_at = clock_timestamp(), entries = p_entries,
         findings = p_findings, duration_ms = p_duration_ms, message = p_message,
         work_ms = p_work_ms, technical = p_technical, debit = p_debit, credit = p_credit,
         unbalanced = p_unbalanced
   where r.id_run = p_id_run
     and r.outcome = 'running'
     and r.session_pid = pg_backend_pid() and r.session_start = tarvo.inicio_sessao();
  if found then
    return;
  end if;
  if exists (select 1 from tarvo_ctb.posting_run r where r.id_run = p_id_run) then
    raise exception 'O registro do processamento % já foi concluído ou pertence a outra sessão.', p_id_run;
  end if;
  insert into tarvo_ctb.posting_run (id_run, kind, program, workstation, started_at, finished_at,
                                     codigo_empresa, id_filial, data_inicial, data_final,
                                     id_origem, outcome, entries, findings, duration_ms, message,
                                     work_ms, technical, debit, credit, unbalanced)
  values (p_id_run, p_kind, p_program, p_workstation,
          clock_timestamp() - make_interval(secs => coalesce(p_duration_ms, 0) / 1000.0),
          clock_timestamp(), p_codigo_empresa, p_id_filial, p_data_inicial, p_data_final::date,
          p_id_origem, p_outcome, p_entries, p_findings, p_duration_ms, p_message,
          p_work_ms, p_technical, p_debit, p_credit, p_unbalanced);
end
$$;

-- Journal entries of a selection (same selection rules as gera_contabilizacao).
create function tarvo_ctb.pkg_posting_run$count_entries(
    p_codigo_empresa numeric, p_id_filial numeric, p_data_inicial date,
    p_data_final timestamp, p_id_origem numeric)
  returns numeric
  language sql stable security definer
  set search_path = compat_first, pg_catalog, oracle, tarvo, tarvo_fis, compat, public, pg_temp
as $$
  select count(*)::numeric
    from tarvo_fis.lancamento_contabil l
   where (p_codigo_empresa <= 0 or l.codigo_empresa = p_codigo_empresa)
     and (p_id_filial = 0 or (p_id_filial = 1 and l.id_filial is null)
          or l.id_filial = p_id_filial - 1)
     and l.data >= p_data_inicial
     and l.data < date_trunc('day', p_data_final) + interval '1 day'
     and (p_id_origem = 0 or l.id_origem = p_id_origem)
$$;

-- The seam of the undo: removes the journal entries of one selection (same selection rules as
-- gera_contabilizacao and count_entries), all or nothing, in the caller's transaction. On the
-- ERP's Oracle a DBA maps it to the ERP's own removal routine (db/oracle/README.md).
create procedure tarvo_ctb.pkg_posting_undo$remove_entries(
    p_codigo_empresa numeric, p_id_filial numeric, p_data_inicial date,
    p_data_final timestamp, p_id_origem numeric)
  language plpgsql security definer
  set search_path = compat_first, pg_catalog, oracle, tarvo, tarvo_fis, compat, public, pg_temp
as $$
begin
  -- Never "everything": an undo names one company and a whole period.
  if p_codigo_empresa is null or p_codigo_empresa <= 0 or p_id_filial is null or p_id_origem is null
     or p_data_inicial is null or p_data_final is null then
    raise exception 'Empresa, filial, origem e período são obrigatórios para remover lançamentos.';
  end if;
  delete from tarvo_fis.lancamento_contabil l
   where l.codigo_empresa = p_codigo_empresa
     and (p_id_filial = 0 or (p_id_filial = 1 and l.id_filial is null)
          or l.id_filial = p_id_filial - 1)
     and l.data >= p_data_inicial
     and l.data < date_trunc('day', p_data_final) + interval '1 day'
     and (p_id_origem = 0 or l.id_origem = p_id_origem);
end
$$;

-- The runs, newest first (seq 1 is the newest); a run still 'running' whose session has ended
-- reads as 'interrupted' (for a posting: outcome unknown). Times in the server's zone, as SYSDATE shows them.
-- A posting undone shows the undo that removed it (undone_by_run, undone_at, undone_by).
create view tarvo_ctb.posting_run_history as
  select row_number() over (order by r.id_run desc) as seq,
         r.id_run, r.kind, r.program, r.db_user, r.workstation, r.session_pid,
         (r.started_at at time zone current_setting('orafce.timezone'))::timestamp(0) as started_at,
         (r.finished_at at time zone current_setting('orafce.timezone'))::timestamp(0) as finished_at,
         r.codigo_empresa, r.id_filial, r.data_inicial::timestamp(0) as data_inicial,
         r.data_final::timestamp(0) as data_final, r.id_origem,
         case when r.outcome = 'running'
                   and not tarvo_ctb.pkg_posting_scope$session_alive(r.session_pid, r.session_start)
              then 'interrupted' else r.outcome end as outcome,
         r.entries, r.findings, r.duration_ms, r.message, r.work_ms, r.technical,
         r.debit, r.credit, r.unbalanced, r.undoes_run, r.reason,
         u.id_run as undone_by_run,
         (u.finished_at at time zone current_setting('orafce.timezone'))::timestamp(0) as undone_at,
         u.db_user as undone_by
    from tarvo_ctb.posting_run r
    left join tarvo_ctb.posting_run u on u.undoes_run = r.id_run and u.outcome = 'undone';
