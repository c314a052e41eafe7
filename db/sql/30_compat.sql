-- What orafce lacks for the ERP's statements.
set search_path = oracle, tarvo, tarvo_fis, compat, public;

-- DECODE over compatible types: orafce's decode wants the key and the searches of one type,
-- so DECODE(:numeric_bind, 0, col, :numeric_bind) finds no function. Exact signatures for
-- numeric and integer keys win over orafce's polymorphic ones without making them ambiguous.
do $$
declare
  chave text;
  resultado text;
  corpo text;
begin
  foreach chave in array array['numeric', 'integer'] loop
    foreach resultado in array array['numeric', 'integer', 'text', 'timestamp without time zone'] loop
      -- decode(k, s1, r1 [, s2, r2] [, default])
      execute format($f$create function compat.decode(%1$s, %1$s, %2$s) returns %2$s
        language sql immutable as
        'select case when $1 = $2 or ($1 is null and $2 is null) then $3 end'$f$, chave, resultado);
      execute format($f$create function compat.decode(%1$s, %1$s, %2$s, %2$s) returns %2$s
        language sql immutable as
        'select case when $1 = $2 or ($1 is null and $2 is null) then $3 else $4 end'$f$, chave, resultado);
      execute format($f$create function compat.decode(%1$s, %1$s, %2$s, %1$s, %2$s) returns %2$s
        language sql immutable as
        'select case when $1 = $2 or ($1 is null and $2 is null) then $3
                     when $1 = $4 or ($1 is null and $4 is null) then $5 end'$f$, chave, resultado);
      execute format($f$create function compat.decode(%1$s, %1$s, %2$s, %1$s, %2$s, %2$s) returns %2$s
        language sql immutable as
        'select case when $1 = $2 or ($1 is null and $2 is null) then $3
                     when $1 = $4 or ($1 is null and $4 is null) then $5 else $6 end'$f$, chave, resultado);
    end loop;
  end loop;
end
$$;

-- Oracle converts numbers and dates to text implicitly for UPPER, LOWER and LIKE (search
-- dialogs apply them to any column). Dates follow the session's NLS date format.
create function compat.texto_data(d timestamp) returns text
  language sql stable
as $$
  select to_char(d, coalesce(nullif(current_setting('tarvo.nls_date_format', true), ''), 'DD/MM/YYYY'))
$$;

create function compat.upper(numeric) returns text language sql immutable as $$ select pg_catalog.upper($1::text) $$;
create function compat.lower(numeric) returns text language sql immutable as $$ select pg_catalog.lower($1::text) $$;
create function compat.upper(timestamp) returns text language sql stable as $$ select pg_catalog.upper(compat.texto_data($1)) $$;
create function compat.lower(timestamp) returns text language sql stable as $$ select pg_catalog.lower(compat.texto_data($1)) $$;
create function compat.upper(date) returns text language sql stable as $$ select pg_catalog.upper(compat.texto_data($1)) $$;
create function compat.lower(date) returns text language sql stable as $$ select pg_catalog.lower(compat.texto_data($1)) $$;

create function compat.like_texto(numeric, text) returns boolean language sql immutable
  as $$ select $1::text like $2 $$;
create function compat.not_like_texto(numeric, text) returns boolean language sql immutable
  as $$ select $1::text not like $2 $$;
create function compat.like_texto(timestamp, text) returns boolean language sql stable
  as $$ select compat.texto_data($1) like $2 $$;
create function compat.not_like_texto(timestamp, text) returns boolean language sql stable
  as $$ select compat.texto_data($1) not like $2 $$;
create function compat.like_texto(date, text) returns boolean language sql stable
  as $$ select compat.texto_data($1) like $2 $$;
create function compat.not_like_texto(date, text) returns boolean language sql stable
  as $$ select compat.texto_data($1) not like $2 $$;

create operator compat.~~ (leftarg = numeric, rightarg = text, function = compat.like_texto);
create operator compat.!~~ (leftarg = numeric, rightarg = text, function = compat.not_like_texto);
create operator compat.~~ (leftarg = timestamp, rightarg = text, function = compat.like_texto);
create operator compat.!~~ (leftarg = timestamp, rightarg = text, function = compat.not_like_texto);
create operator compat.~~ (leftarg = date, rightarg = text, function = compat.like_texto);
create operator compat.!~~ (leftarg = date, rightarg = text, function = compat.not_like_texto);

grant usage on schema compat to public;
