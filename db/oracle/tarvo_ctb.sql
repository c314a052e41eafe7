-- TARVO_CTB on the ERP's Oracle database (19c): what the posting plug-in keeps beyond the
-- ERP's contract, in a schema of its own; the ERP's tables are never altered. The same
-- objects as db/sql/70_tarvo_ctb.sql on the PostgreSQL stand-in, with the same names and the
-- same calls:
--
--   BEGIN tarvo_ctb.pkg_posting_scope.acquire(:codigo_empresa, :data_inicial, :data_final, :estacao); END;
--   select tarvo_ctb.pkg_posting_scope.refusal mensagem from dual
--   BEGIN tarvo_ctb.pkg_posting_scope.release; END;
--   BEGIN tarvo_ctb.pkg_posting_run.start_run(:tipo, :programa, :estacao, :codigo_empresa,
--                                             :id_filial, :data_inicial, :data_final, :id_origem); END;
--   select tarvo_ctb.pkg_posting_run.current_run id_run from dual
--   BEGIN tarvo_ctb.pkg_posting_run.finish_run(...); END;
--   select tarvo_ctb.pkg_posting_run.count_entries(...) qtde from dual
--   select ... from tarvo_ctb.posting_run_history h where h.seq <= :qtde order by h.seq
--   BEGIN tarvo_ctb.pkg_posting_run.start_undo(:programa, :estacao, :id_run, :motivo); END;
--   BEGIN tarvo_ctb.pkg_posting_undo.remove_entries(:codigo_empresa, :id_filial, :data_inicial,
--                                                   :data_final, :id_origem); END;
--
-- Routines that write are procedures (a function that writes cannot be called from a query:
-- ORA-14551); what they answer is kept in package variables of the session and read back by
-- functions that only read. The writes of the record and of the scope are autonomous
-- transactions: they are committed at once, so they survive the run's own rollback (the
-- simulation) and a failing run, and do not commit the caller's work.
--
-- Reviewed, not run, in this project's tests (see README.md); an independent PL/SQL grammar
-- parses every statement. Run as TARVO_CTB, in SQL*Plus or SQLcl, after the DBA's part of
-- README.md, with the client reading this file as UTF-8 (NLS_LANG=..._.AL32UTF8).
--
-- Re-runnable: a second run, or a run over the previous version, keeps the run history. The
-- tables, the sequence and the index are created only when missing, the columns added since
-- the first version only when missing; packages are replaced; the view GENERATED_ENTRY is
-- created only when missing, so that the DBA's mapping of it survives. Texts are sized in
-- bytes (VARCHAR2(n BYTE)): NLS_LENGTH_SEMANTICS of the session does not change them, and a
-- text written into one is cut with SUBSTRB to fit. A unit that does not compile shows its
-- errors (SHOW ERRORS) and the closing check fails the script.

-- SQL*Plus stops at the first failing statement. A PL/SQL unit that compiles with errors is no
-- failure to SQL*Plus ("created with compilation errors"): the closing check catches it.
whenever oserror exit failure rollback
whenever sqlerror exit failure rollback
set define off

-- ---- before anything: who runs it, and how the client reads this file ----------------------

-- The user_* views below are the session user's: the checks would miss objects of another.
-- The literal holds c-cedilla and a-tilde: read as UTF-8 it equals the code points of UNISTR;
-- read in another character set (NLS_LANG unset is US7ASCII) it does not, and the texts of
-- the packages would be stored garbled.
declare
  v_match number;
begin
  if sys_context('USERENV', 'SESSION_USER') <> 'TARVO_CTB' then
    raise_application_error(-20001, 'Run tarvo_ctb.sql connected as TARVO_CTB (README.md).');
  end if;
  select count(*) into v_match from dual where 'ção' = unistr('\00E7\00E3o');
  if v_match = 0 then
    raise_application_error(-20002, 'The client does not read tarvo_ctb.sql as UTF-8: '
                                    || 'set NLS_LANG=BRAZILIAN PORTUGUESE_BRAZIL.AL32UTF8 and run it again.');
  end if;
end;
/

-- ---- the run record -----------------------------------------------------------------------

declare
  v_count number;
begin
  select count(*) into v_count from user_sequences where sequence_name = 'SQ_POSTING_RUN';
  if v_count = 0 then
    execute immediate 'create sequence tarvo_ctb.sq_posting_run nocache';
  end if;
end;
/

declare
  v_count number;
begin
  select count(*) into v_count from user_tables where table_name = 'POSTING_RUN';
  if v_count = 0 then
    execute immediate q'[
      create table tarvo_ctb.posting_run (
        id_run          number              not null constraint pk_posting_run primary key,
        kind            varchar2(20 byte)   not null
                                            constraint ck_posting_run_kind check (kind in ('posting', 'simulation', 'undo')),
        program         varchar2(200 byte)  not null,
        db_user         varchar2(128 byte)  default sys_context('USERENV', 'SESSION_USER') not null,
        workstation     varchar2(200 byte),
        client_address  varchar2(64 byte)   default sys_context('USERENV', 'IP_ADDRESS'),
        session_id      varchar2(64 byte)   not null,  -- dbms_session.unique_session_id of the starting session
        started_at      timestamp with time zone default systimestamp not null,
        finished_at     timestamp with time zone,
        codigo_empresa  number              not null,
        id_filial       number              not null,
        data_inicial    date,               -- a simulation passes the period unchecked: it may lack a date
        data_final      date,
        id_origem       number              not null,
        outcome         varchar2(20 byte)   default 'running' not null
                                            constraint ck_posting_run_outcome check (outcome in
                                              ('running', 'posted', 'simulated', 'stopped', 'cancelled',
                                               'refused', 'failed', 'interrupted', 'undone')),
        entries         number,
        findings        number,
        duration_ms     number,
        message         varchar2(4000 byte)
      )]';
  end if;
end;
/

-- Columns added after the first version: a table of an earlier run gets them, its rows keep
-- null there (unknown).
declare
  procedure add_column(p_column varchar2, p_definition varchar2) is
    v_count number;
  begin
    select count(*) into v_count
      from user_tab_columns
     where table_name = 'POSTING_RUN' and column_name = upper(p_column);
    if v_count = 0 then
      execute immediate 'alter table tarvo_ctb.posting_run add (' || p_column || ' ' || p_definition || ')';
    end if;
  end;
begin
  add_column('work_ms', 'number');                -- the database work alone, without the waits for the user's answers
  add_column('technical', 'varchar2(4000 byte)'); -- a failure's own text
  add_column('debit', 'number');                  -- the selection's journal entries: total debits, credits and
  add_column('credit', 'number');                 -- entries whose two differ, after a posting's commit or as a
  add_column('unbalanced', 'number');             -- simulation generated them; null when unknown
  add_column('undoes_run', 'number');             -- an undo: the posting it removes
  add_column('reason', 'varchar2(4000 byte)');    -- an undo: why, in the user's words
end;
/

-- The kinds and outcomes the undo added: a table of an earlier version gets the wider checks
-- (every row it holds passes them). Replaced on every run, so that a second run changes nothing.
declare
  procedure replace_check(p_constraint varchar2, p_condition varchar2) is
    v_count number;
  begin
    select count(*) into v_count
      from user_constraints
     where table_name = 'POSTING_RUN' and constraint_name = upper(p_constraint);
    if v_count > 0 then
      execute immediate 'alter table tarvo_ctb.posting_run drop constraint ' || p_constraint;
    end if;
    execute immediate 'alter table tarvo_ctb.posting_run add constraint ' || p_constraint
                      || ' check (' || p_condition || ')';
  end;
begin
  replace_check('ck_posting_run_kind', q'[kind in ('posting', 'simulation', 'undo')]');
  replace_check('ck_posting_run_outcome',
                q'[outcome in ('running', 'posted', 'simulated', 'stopped', 'cancelled', 'refused', 'failed', ]'
                || q'['interrupted', 'undone')]');
end;
/

-- Only the running rows, so that marking dead sessions' runs stays cheap.
declare
  v_count number;
begin
  select count(*) into v_count from user_indexes where index_name = 'IX_POSTING_RUN_RUNNING';
  if v_count = 0 then
    execute immediate q'[
      create index tarvo_ctb.ix_posting_run_running
        on tarvo_ctb.posting_run (case when outcome = 'running' then id_run end)]';
  end if;
end;
/

-- A posting is undone once at most.
declare
  v_count number;
begin
  select count(*) into v_count from user_indexes where index_name = 'UX_POSTING_RUN_UNDONE';
  if v_count = 0 then
    execute immediate q'[
      create unique index tarvo_ctb.ux_posting_run_undone
        on tarvo_ctb.posting_run (case when outcome = 'undone' then undoes_run end)]';
  end if;
end;
/

-- ---- the scopes held by sessions ------------------------------------------------------------

declare
  v_count number;
begin
  select count(*) into v_count from user_tables where table_name = 'POSTING_SCOPE';
  if v_count = 0 then
    execute immediate q'[
      create table tarvo_ctb.posting_scope (
        session_id      varchar2(64 byte)   not null constraint pk_posting_scope primary key,
        codigo_empresa  number              not null,
        data_inicial    date                not null,
        data_final      date                not null,
        db_user         varchar2(128 byte)  default sys_context('USERENV', 'SESSION_USER') not null,
        workstation     varchar2(200 byte),
        held_since      date                default sysdate not null
      )]';
  end if;
end;
/

-- ---- the entries the ERP's generation writes ------------------------------------------------

-- The DBA points this view at the ERP's table of generated journal entries, one row per entry
-- line (README.md says what each column must hold); the stand-in's is
-- TARVO_FIS.LANCAMENTO_CONTABIL, with the account's classification and name from the chart,
-- joined on the chart's whole key (an account code is a company's own). Created only when
-- missing: a second run keeps the DBA's mapping.
declare
  v_count number;
begin
  select count(*) into v_count from user_views where view_name = 'GENERATED_ENTRY';
  if v_count = 0 then
    execute immediate q'[
      create view tarvo_ctb.generated_entry as
        select l.codigo_empresa,
               l.id_filial,
               l.data,
               l.id_origem,
               l.chave,
               l.chave as numero_lancamento,
               l.codigo_conta_contabil,
               c.classificacao,
               c.descricao as descricao_conta,
               case when l.natureza = 'D' then l.valor else 0 end as debito,
               case when l.natureza = 'C' then l.valor else 0 end as credito,
               l.historico
          from tarvo_fis.lancamento_contabil l
          left join tarvo_fis.conta_contabil c
            on c.codigo_empresa = l.codigo_empresa
           and c.codigo_conta_contabil = l.codigo_conta_contabil]';
  end if;
end;
/

-- The bookkeeping checks read each line's description (HISTORICO), added to the view after
-- its first version: a mapping made before must gain it by hand (README.md), so the script
-- stops here until it has.
declare
  v_count number;
begin
  select count(*) into v_count from user_tab_columns
   where table_name = 'GENERATED_ENTRY' and column_name = 'HISTORICO';
  if v_count = 0 then
    raise_application_error(-20004, 'The view TARVO_CTB.GENERATED_ENTRY has no column HISTORICO: '
                                    || 'add the entry line''s description to its mapping (README.md) and run it again.');
  end if;
end;
/

-- ---- what the bookkeeping checks read beside the entries --------------------------------------

-- The referential chart's code of each account, when the ERP's chart keeps none (README.md).
declare
  v_count number;
begin
  select count(*) into v_count from user_tables where table_name = 'REFERENTIAL_MAPPING';
  if v_count = 0 then
    execute immediate q'[
      create table tarvo_ctb.referential_mapping (
        codigo_empresa         number             not null,
        codigo_conta_contabil  number             not null,
        codigo_referencial     varchar2(60 byte)  not null,
        constraint pk_referential_mapping primary key (codigo_empresa, codigo_conta_contabil)
      )]';
  end if;
end;
/

-- One row per account of the chart: ANALITICA 1 when no account of the company sits below it,
-- ATIVA 1 or 0, CODIGO_REFERENCIAL null when unmapped. Created only when missing, like
-- GENERATED_ENTRY: the DBA may map it onto the ERP's own kind and referential columns. The
-- accounts below "1.1" are read as the range from "1.1." up to "1.1/" (binary comparison,
-- Oracle's default): one probe of the chart's key on company and classification per account.
declare
  v_count number;
begin
  select count(*) into v_count from user_views where view_name = 'ACCOUNT_KIND';
  if v_count = 0 then
    execute immediate q'[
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
            on m.codigo_empresa = c.codigo_empresa
           and m.codigo_conta_contabil = c.codigo_conta_contabil]';
  end if;
end;
/

-- The fiscal years no entry may be dated in: closed, or with a closing that stands; from
-- DATA_INICIO up to DATA_SEGUINTE, the day after the year's last day.
declare
  v_count number;
begin
  select count(*) into v_count from user_views where view_name = 'CLOSED_FISCAL_YEAR';
  if v_count = 0 then
    execute immediate q'[
      create view tarvo_ctb.closed_fiscal_year as
        select c.codigo_empresa, c.identificador, c.data_inicio,
               trunc(c.data_final) + 1 as data_seguinte
          from tarvo_fis.configuracao_exercicio c
         where c.situacao = 'E'
            or exists (select 1 from tarvo_fis.encerramento_exercicio e
                        where e.id_configuracao_exercicio = c.id_configuracao_exercicio
                          and e.data_cancelamento is null)]';
  end if;
end;
/

-- ---- packages -------------------------------------------------------------------------------
create or replace package tarvo_ctb.pkg_posting_scope authid definer as
  -- Takes the scope (company, period) for the calling session. Company 0 or less is every
  -- company. A session holds one scope: taking another replaces its own. What refusal then
  -- answers: null when taken, or the message that says who holds an overlapping scope.
  procedure acquire(p_codigo_empresa number, p_data_inicial date, p_data_final date,
                    p_workstation varchar2);
  function refusal return varchar2;
  -- Gives the calling session's scope back (nothing when it holds none).
  procedure release;
  -- 1 while the session of that dbms_session.unique_session_id exists, else 0.
  function session_alive(p_session_id varchar2) return number;
end pkg_posting_scope;
/
show errors package tarvo_ctb.pkg_posting_scope

create or replace package body tarvo_ctb.pkg_posting_scope as
  c_not_done constant varchar2(100 byte) := 'Reserva do processamento não concluída.';
  g_refusal varchar2(4000 byte) := c_not_done;

  e_lock_wait_expired exception;
  pragma exception_init(e_lock_wait_expired, -30006);
  e_resource_busy exception;
  pragma exception_init(e_resource_busy, -54);

  function session_alive(p_session_id varchar2) return number is
  begin
    return case when dbms_session.is_session_alive(p_session_id) then 1 else 0 end;
  end;

  function refusal return varchar2 is
  begin
    return g_refusal;
  end;

  procedure acquire(p_codigo_empresa number, p_data_inicial date, p_data_final date,
                    p_workstation varchar2) is
    pragma autonomous_transaction;
    v_inicio date := trunc(p_data_inicial);
    v_fim date := trunc(p_data_final);
    -- Who holds an overlapping scope, longest first.
    cursor c_holder(p_inicio date, p_fim date) is
      select s.codigo_empresa, s.data_inicial, s.data_final, s.db_user, s.workstation, s.held_since
        from tarvo_ctb.posting_scope s
       where s.session_id <> dbms_session.unique_session_id
         and (s.codigo_empresa <= 0 or p_codigo_empresa <= 0 or s.codigo_empresa = p_codigo_empresa)
         and s.data_inicial <= p_fim and p_inicio <= s.data_final
       order by s.held_since;
    v_holder c_holder%rowtype;
    v_found boolean;
  begin
    g_refusal := c_not_done;  -- a failure below leaves no earlier answer to be read
    if p_codigo_empresa is null or p_data_inicial is null or p_data_final is null then
      raise_application_error(-20101, 'Empresa e período são obrigatórios para reservar o processamento.');
    end if;
    if v_fim < v_inicio then
      raise_application_error(-20102, 'Período inicial não pode ser maior que o final !');
    end if;
    -- Check and insert one session at a time; a session waits 5 s at most.
    begin
      lock table tarvo_ctb.posting_scope in exclusive mode wait 5;
    exception
      when e_lock_wait_expired or e_resource_busy then
        rollback;
        g_refusal := 'Outra sessão está reservando um processamento para esta empresa. '
                     || 'Tente novamente em instantes.';
        return;
    end;

    delete from tarvo_ctb.posting_scope s where session_alive(s.session_id) = 0;

    -- FETCH into the cursor's own %ROWTYPE record (PL/SQL Language Reference, FETCH
    -- Statement) rather than assigning one record to another.
    open c_holder(v_inicio, v_fim);
    fetch c_holder into v_holder;
    v_found := c_holder%found;
    close c_holder;
    if v_found then
      commit;  -- the dead sessions' rows stay removed
      g_refusal := 'Já existe um processamento em andamento para '
                   || case when v_holder.codigo_empresa <= 0 then 'todas as empresas'
                           else 'a empresa ' || trim(to_char(v_holder.codigo_empresa, 'FM9999999999999900')) end
                   || ' no período de ' || to_char(v_holder.data_inicial, 'DD/MM/YYYY')
                   || ' a ' || to_char(v_holder.data_final, 'DD/MM/YYYY')
                   || ', iniciado por ' || v_holder.db_user
                   || ' na estação ' || coalesce(v_holder.workstation, '(desconhecida)')
                   -- two models: "The total length of a datetime format model cannot exceed 22
                   -- characters" (SQL Language Reference, Datetime Format Models)
                   || ' em ' || to_char(v_holder.held_since, 'DD/MM/YYYY')
                   || ' às ' || to_char(v_holder.held_since, 'HH24:MI:SS')
                   || '. Aguarde o término e tente novamente.';
      return;
    end if;

    delete from tarvo_ctb.posting_scope s where s.session_id = dbms_session.unique_session_id;
    insert into tarvo_ctb.posting_scope (session_id, codigo_empresa, data_inicial, data_final, workstation)
    values (dbms_session.unique_session_id, p_codigo_empresa, v_inicio, v_fim, substrb(p_workstation, 1, 200));
    commit;
    g_refusal := null;
  exception
    when others then
      if c_holder%isopen then
        close c_holder;
      end if;
      rollback;
      raise;
  end;

  procedure release is
    pragma autonomous_transaction;
  begin
    delete from tarvo_ctb.posting_scope s where s.session_id = dbms_session.unique_session_id;
    commit;
  end;
end pkg_posting_scope;
/
show errors package body tarvo_ctb.pkg_posting_scope

create or replace package tarvo_ctb.pkg_posting_run authid definer as
  -- Records the start of a run; current_run then answers its id. Runs left 'running' by
  -- sessions that have ended are marked 'interrupted' on the way.
  procedure start_run(p_kind varchar2, p_program varchar2, p_workstation varchar2,
                      p_codigo_empresa number, p_id_filial number, p_data_inicial date,
                      p_data_final date, p_id_origem number);
  function current_run return number;
  -- Records the start of an undo of the run p_undoes_run, with that run's selection;
  -- current_run then answers its id. A run that does not exist is refused.
  procedure start_undo(p_program varchar2, p_workstation varchar2, p_undoes_run number,
                       p_reason varchar2);
  -- Records how a run ended. Only the session that started it may finish it, and only once.
  -- When the started row is missing, the whole row is written from the arguments.
  procedure finish_run(p_id_run number, p_outcome varchar2, p_entries number, p_findings number,
                       p_duration_ms number, p_message varchar2,
                       p_kind varchar2, p_program varchar2, p_workstation varchar2,
                       p_codigo_empresa number, p_id_filial number, p_data_inicial date,
                       p_data_final date, p_id_origem number,
                       p_work_ms number default null, p_technical varchar2 default null,
                       p_debit number default null, p_credit number default null,
                       p_unbalanced number default null);
  -- Journal entries of a selection (the generation's selection rules).
  function count_entries(p_codigo_empresa number, p_id_filial number, p_data_inicial date,
                         p_data_final date, p_id_origem number) return number;
end pkg_posting_run;
/
show errors package tarvo_ctb.pkg_posting_run

create or replace package body tarvo_ctb.pkg_posting_run as
  g_id_run number;

  function current_run return number is
  begin
    return g_id_run;
  end;

  procedure start_run(p_kind varchar2, p_program varchar2, p_workstation varchar2,
                      p_codigo_empresa number, p_id_filial number, p_data_inicial date,
                      p_data_final date, p_id_origem number) is
    pragma autonomous_transaction;
    v_id number;
  begin
    g_id_run := null;
    update tarvo_ctb.posting_run r
       set r.outcome = 'interrupted'
     where case when r.outcome = 'running' then r.id_run end is not null
       and tarvo_ctb.pkg_posting_scope.session_alive(r.session_id) = 0;
    v_id := tarvo_ctb.sq_posting_run.nextval;
    insert into tarvo_ctb.posting_run (id_run, kind, program, workstation, session_id, codigo_empresa,
                                       id_filial, data_inicial, data_final, id_origem)
    values (v_id, p_kind, substrb(p_program, 1, 200), substrb(p_workstation, 1, 200),
            dbms_session.unique_session_id, p_codigo_empresa,
            p_id_filial, trunc(p_data_inicial), trunc(p_data_final), p_id_origem);
    commit;
    g_id_run := v_id;
  exception
    when others then
      rollback;
      raise;
  end;

  procedure start_undo(p_program varchar2, p_workstation varchar2, p_undoes_run number,
                       p_reason varchar2) is
    pragma autonomous_transaction;
    v_id number;
    v_found number;
  begin
    g_id_run := null;
    update tarvo_ctb.posting_run r
       set r.outcome = 'interrupted'
     where case when r.outcome = 'running' then r.id_run end is not null
       and tarvo_ctb.pkg_posting_scope.session_alive(r.session_id) = 0;
    select count(*) into v_found from tarvo_ctb.posting_run o where o.id_run = p_undoes_run;
    if v_found = 0 then
      raise_application_error(-20113, 'O processamento ' || p_undoes_run || ' não existe.');
    end if;
    v_id := tarvo_ctb.sq_posting_run.nextval;
    insert into tarvo_ctb.posting_run (id_run, kind, program, workstation, session_id, codigo_empresa,
                                       id_filial, data_inicial, data_final, id_origem, undoes_run, reason)
    select v_id, 'undo', substrb(p_program, 1, 200), substrb(p_workstation, 1, 200),
           dbms_session.unique_session_id, o.codigo_empresa, o.id_filial, o.data_inicial, o.data_final,
           o.id_origem, o.id_run, substrb(p_reason, 1, 4000)
      from tarvo_ctb.posting_run o
     where o.id_run = p_undoes_run;
    commit;
    g_id_run := v_id;
  exception
    when others then
      rollback;
      raise;
  end;

  procedure finish_run(p_id_run number, p_outcome varchar2, p_entries number, p_findings number,
                       p_duration_ms number, p_message varchar2,
                       p_kind varchar2, p_program varchar2, p_workstation varchar2,
                       p_codigo_empresa number, p_id_filial number, p_data_inicial date,
                       p_data_final date, p_id_origem number,
                       p_work_ms number default null, p_technical varchar2 default null,
                       p_debit number default null, p_credit number default null,
                       p_unbalanced number default null) is
    pragma autonomous_transaction;
    v_exists number;
  begin
    if p_outcome is null or p_outcome = 'running' then
      raise_application_error(-20111, 'Resultado inválido para o registro do processamento: '
                                      || coalesce(p_outcome, '(nulo)'));
    end if;
    update tarvo_ctb.posting_run r
       set r.outcome = p_outcome, r.finished_at = systimestamp, r.entries = p_entries,
           r.findings = p_findings, r.duration_ms = p_duration_ms, r.message = substrb(p_message, 1, 4000),
           r.work_ms = p_work_ms, r.technical = substrb(p_technical, 1, 4000), r.debit = p_debit,
           r.credit = p_credit, r.unbalanced = p_unbalanced
     where r.id_run = p_id_run
       and r.outcome = 'running'
       and r.session_id = dbms_session.unique_session_id;
    if sql%rowcount = 1 then
      commit;
      return;
    end if;
    select count(*) into v_exists from tarvo_ctb.posting_run r where r.id_run = p_id_run;
    if v_exists > 0 then
      raise_application_error(-20112, 'O registro do processamento ' || p_id_run
                                      || ' já foi concluído ou pertence a outra sessão.');
    end if;
    insert into tarvo_ctb.posting_run (id_run, kind, program, workstation, session_id, started_at,
                                       finished_at, codigo_empresa, id_filial, data_inicial, data_final,
                                       id_origem, outcome, entries, findings, duration_ms, message,
                                       work_ms, technical, debit, credit, unbalanced)
    values (p_id_run, p_kind, substrb(p_program, 1, 200), substrb(p_workstation, 1, 200),
            dbms_session.unique_session_id,
            systimestamp - numtodsinterval(coalesce(p_duration_ms, 0) / 1000, 'SECOND'), systimestamp,
            p_codigo_empresa, p_id_filial, trunc(p_data_inicial), trunc(p_data_final), p_id_origem,
            p_outcome, p_entries, p_findings, p_duration_ms, substrb(p_message, 1, 4000),
            p_work_ms, substrb(p_technical, 1, 4000), p_debit, p_credit, p_unbalanced);
    commit;
  exception
    when others then
      rollback;
      raise;
  end;

  function count_entries(p_codigo_empresa number, p_id_filial number, p_data_inicial date,
                         p_data_final date, p_id_origem number) return number is
    v_count number;
  begin
    select count(*)
      into v_count
      from tarvo_ctb.generated_entry l
     where (p_codigo_empresa <= 0 or l.codigo_empresa = p_codigo_empresa)
       and (p_id_filial = 0 or (p_id_filial = 1 and l.id_filial is null)
            or l.id_filial = p_id_filial - 1)
       and l.data >= p_data_inicial
       and l.data < trunc(p_data_final) + 1
       and (p_id_origem = 0 or l.id_origem = p_id_origem);
    return v_count;
  end;
end pkg_posting_run;
/
show errors package body tarvo_ctb.pkg_posting_run

-- The seam of the undo. Not autonomous: it removes inside the caller's transaction, which the
-- library commits only after it has checked that nothing of the selection remains. The body is
-- the stand-in's; a DBA maps it to the ERP's own removal routine (README.md).
create or replace package tarvo_ctb.pkg_posting_undo authid definer as
  -- Removes the journal entries of one selection (the generation's selection rules), all or
  -- nothing. Never "everything": a company and a whole period are required.
  procedure remove_entries(p_codigo_empresa number, p_id_filial number, p_data_inicial date,
                           p_data_final date, p_id_origem number);
end pkg_posting_undo;
/
show errors package tarvo_ctb.pkg_posting_undo

create or replace package body tarvo_ctb.pkg_posting_undo as
  procedure remove_entries(p_codigo_empresa number, p_id_filial number, p_data_inicial date,
                           p_data_final date, p_id_origem number) is
  begin
    if p_codigo_empresa is null or p_codigo_empresa <= 0 or p_id_filial is null or p_id_origem is null
       or p_data_inicial is null or p_data_final is null then
      raise_application_error(-20121, 'Empresa, filial, origem e período são obrigatórios para remover '
                                      || 'lançamentos.');
    end if;
    delete from tarvo_fis.lancamento_contabil l
     where l.codigo_empresa = p_codigo_empresa
       and (p_id_filial = 0 or (p_id_filial = 1 and l.id_filial is null)
            or l.id_filial = p_id_filial - 1)
       and l.data >= trunc(p_data_inicial)
       and l.data < trunc(p_data_final) + 1
       and (p_id_origem = 0 or l.id_origem = p_id_origem);
  end;
end pkg_posting_undo;
/
show errors package body tarvo_ctb.pkg_posting_undo

-- ---- the history ----------------------------------------------------------------------------

-- The runs, newest first (seq 1 is the newest); a run still 'running' whose session has ended
-- reads as 'interrupted'. Times as SYSDATE shows them: SYSTIMESTAMP keeps the server's zone.
-- A posting undone shows the undo that removed it (undone_by_run, undone_at, undone_by).
create or replace view tarvo_ctb.posting_run_history as
  select row_number() over (order by r.id_run desc) as seq,
         r.id_run, r.kind, r.program, r.db_user, r.workstation,
         cast(r.started_at as date) as started_at,
         cast(r.finished_at as date) as finished_at,
         r.codigo_empresa, r.id_filial, r.data_inicial, r.data_final, r.id_origem,
         case when r.outcome = 'running'
                   and tarvo_ctb.pkg_posting_scope.session_alive(r.session_id) = 0
              then 'interrupted' else r.outcome end as outcome,
         r.entries, r.findings, r.duration_ms, r.message, r.work_ms, r.technical,
         r.debit, r.credit, r.unbalanced, r.undoes_run, r.reason,
         u.id_run as undone_by_run,
         cast(u.finished_at as date) as undone_at,
         u.db_user as undone_by
    from tarvo_ctb.posting_run r
    left join tarvo_ctb.posting_run u
      on u.undoes_run = r.id_run and u.outcome = 'undone';

-- ---- rights ---------------------------------------------------------------------------------

-- The ERP's role reaches the record and the scopes only through the packages and the history
-- view: a record cannot be edited nor a scope dropped by hand.
grant execute on tarvo_ctb.pkg_posting_scope to tarvo_user;
grant execute on tarvo_ctb.pkg_posting_run to tarvo_user;
grant execute on tarvo_ctb.pkg_posting_undo to tarvo_user;
grant select on tarvo_ctb.posting_run_history to tarvo_user;
-- The preview reads the generated entries, in the ERP user's session, through this view.
grant select on tarvo_ctb.generated_entry to tarvo_user;
-- The bookkeeping checks, in the same session, through these.
grant select on tarvo_ctb.account_kind to tarvo_user;
grant select on tarvo_ctb.closed_fiscal_year to tarvo_user;

-- ---- the closing check ----------------------------------------------------------------------

-- Recompiles what a replaced package left invalid, then fails the script (SQL*Plus exits with
-- failure at the raised error) when any object of TARVO_CTB is still INVALID: its errors are
-- those shown above, or in user_errors.
declare
  v_invalid varchar2(3000 byte);
begin
  dbms_utility.compile_schema(schema => 'TARVO_CTB', compile_all => false);
  for o in (select object_type || ' ' || object_name as name
              from user_objects
             where status = 'INVALID'
             order by object_type, object_name) loop
    v_invalid := substrb(v_invalid || ' ' || o.name, 1, 2900);
  end loop;
  if v_invalid is not null then
    raise_application_error(-20003, 'TARVO_CTB has objects left INVALID:' || v_invalid
                                    || '. See the errors shown above, or user_errors.');
  end if;
end;
/
