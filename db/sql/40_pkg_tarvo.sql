-- TARVO.PKG_TARVO and the session settings. Package state lives in session settings.
set search_path = compat_first, pg_catalog, oracle, tarvo, tarvo_fis, compat, public;

create procedure tarvo.pkg_tarvo$set_empresa(p_codigo_empresa numeric)
  language sql
as $$ select set_config('tarvo.codigo_empresa', coalesce(p_codigo_empresa::text, ''), false) $$;

-- The session's current company; null when none was set.
create function tarvo.pkg_tarvo$get_empresa() returns numeric
  language sql stable
as $$ select nullif(current_setting('tarvo.codigo_empresa', true), '')::numeric $$;

-- NLS settings as the ERP's sessions use them (read by the compat conversions).
create procedure tarvo.set_nls_parameters()
  language sql
as $$
  select set_config('tarvo.nls_date_format', 'DD/MM/YYYY', false),
         set_config('tarvo.nls_numeric_characters', ',.', false),
         set_config('tarvo.nls_language', 'BRAZILIAN PORTUGUESE', false)
$$;

-- Test aid: shifts the clock that SYSDATE shows to this session by p_minutos (0 restores the
-- server's clock). orafce's sysdate() reads the time in orafce.timezone, so the session gets
-- a fixed-offset zone equal to the server zone's current offset plus the shift.
create procedure tarvo.desloca_sysdate(p_minutos numeric)
  language plpgsql
as $$
declare
  zona_servidor text;
  deslocamento_segundos numeric;
  total_minutos integer;
begin
  -- Until orafce is loaded in the session its setting is a placeholder that pg_settings hides.
  perform oracle.sysdate();
  zona_servidor := coalesce((select reset_val from pg_settings where name = 'orafce.timezone'),
                            current_setting('TimeZone'));
  if coalesce(p_minutos, 0) = 0 then
    perform set_config('orafce.timezone', zona_servidor, false);
    return;
  end if;
  deslocamento_segundos := extract(epoch from (now() at time zone zona_servidor) - (now() at time zone 'UTC'));
  total_minutos := round(deslocamento_segundos / 60 + p_minutos);
  -- POSIX zones count west of UTC as positive: the sign is inverted.
  perform set_config('orafce.timezone',
                     format('TST%s%s:%s', case when total_minutos >= 0 then '-' else '+' end,
                            abs(total_minutos) / 60, lpad((abs(total_minutos) % 60)::text, 2, '0')),
                     false);
end
$$;
