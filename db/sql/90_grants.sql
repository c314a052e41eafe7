-- TARVO_USER: the ERP user's role. The session-private base tables stay out of its reach;
-- it works on them through the views, which show only its own session's rows.
set search_path = compat_first, pg_catalog, oracle, tarvo, tarvo_fis, compat, public;

grant usage on schema tarvo, tarvo_fis to tarvo_user;
grant select, insert, update, delete on all tables in schema tarvo, tarvo_fis to tarvo_user;
revoke all on tarvo.tarvo_session_dados, tarvo.sessao_registrada,
              tarvo_fis.inconsistencia_contabilizacao_dados,
              tarvo_fis.inconsistencia_online_pendente,
              tarvo.mensagem_erro_regra
  from tarvo_user;
grant select on tarvo.mensagem_erro_regra to tarvo_user;
grant usage on all sequences in schema tarvo, tarvo_fis to tarvo_user;

-- Routines run only for TARVO_USER (schema usage already keeps others out).
revoke execute on all functions in schema tarvo, tarvo_fis from public;
revoke execute on all procedures in schema tarvo, tarvo_fis from public;
grant execute on all functions in schema tarvo, tarvo_fis to tarvo_user;
grant execute on all procedures in schema tarvo, tarvo_fis to tarvo_user;
-- The autonomous transaction is the owner's business.
revoke execute on procedure tarvo_fis.pkg_inconsistencia_contabil$substitui_pendentes(integer, timestamptz, jsonb)
  from tarvo_user;
revoke execute on function tarvo_fis.pkg_inconsistencia_contabil$guarda_pendentes(jsonb) from tarvo_user;

-- TARVO_CTB: the ERP role reaches the run record and the scopes only through the package
-- routines and the history view, so a record cannot be edited or a scope dropped by hand.
grant usage on schema tarvo_ctb to tarvo_user;
grant select on tarvo_ctb.posting_run_history to tarvo_user;
revoke execute on all functions in schema tarvo_ctb from public;
revoke execute on all procedures in schema tarvo_ctb from public;
grant execute on all functions in schema tarvo_ctb to tarvo_user;
grant execute on all procedures in schema tarvo_ctb to tarvo_user;
