-- What orafce lacks for the ERP's statements.
set search_path = compat_first, pg_catalog, oracle, tarvo, tarvo_fis, compat, public;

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

-- SUBSTR, INSTR and NVL as Oracle's SQL Language Reference defines them, in compat_first,
-- which the path puts before pg_catalog (PostgreSQL's own substr would win otherwise, and it
-- fails on a negative length where Oracle answers null). Oracle treats a character value of
-- length zero as null ("Nulls"), so what would be '' is null here, and a null argument gives
-- null. The signatures are orafce's and pg_catalog's, so a call resolves as before, only here.
--
-- SUBSTR(char, position [, substring_length]): position 0 is treated as 1; a negative position
-- counts backward from the end; a substring_length less than 1 gives null; floating-point
-- arguments are converted to integers. A start before the first or after the last character
-- gives null.
create function compat_first.substr(str text, pos numeric, len numeric) returns text
  language plpgsql immutable strict parallel safe
as $$
declare
  n integer := pg_catalog.length(str);
  inicio numeric := trunc(pos);
begin
  if trunc(len) < 1 then
    return null;
  end if;
  if inicio = 0 then
    inicio := 1;
  elsif inicio < 0 then
    inicio := n + inicio + 1;
  end if;
  if inicio < 1 or inicio > n then
    return null;
  end if;
  return nullif(pg_catalog.substr(str, inicio::integer, least(trunc(len), n)::integer), '');
end
$$;
create function compat_first.substr(str text, pos numeric) returns text
  language sql immutable strict parallel safe
as $$ select compat_first.substr(str, pos, greatest(pg_catalog.length(str), 1)) $$;
create function compat_first.substr(str text, pos integer, len integer) returns text
  language sql immutable strict parallel safe
as $$ select compat_first.substr(str, pos::numeric, len::numeric) $$;
create function compat_first.substr(str text, pos integer) returns text
  language sql immutable strict parallel safe
as $$ select compat_first.substr(str, pos::numeric) $$;
create function compat_first.substr(str varchar, pos numeric, len numeric) returns text
  language sql immutable strict parallel safe
as $$ select compat_first.substr(str::text, pos, len) $$;
create function compat_first.substr(str varchar, pos numeric) returns text
  language sql immutable strict parallel safe
as $$ select compat_first.substr(str::text, pos) $$;
create function compat_first.substr(str numeric, pos numeric, len numeric) returns text
  language sql immutable strict parallel safe
as $$ select compat_first.substr(str::text, pos, len) $$;
create function compat_first.substr(str numeric, pos numeric) returns text
  language sql immutable strict parallel safe
as $$ select compat_first.substr(str::text, pos) $$;

-- INSTR(string, substring [, position [, occurrence]]): the position of the occurrence-th
-- match, 0 when there is none; position is a nonzero integer (Oracle answers 0 for 0), a
-- negative one counts backward from the end and searches backward; occurrence must be
-- positive (ORA-01428 otherwise). orafce's search follows those rules; what it answers for
-- '' (a match at 1) and for position 0 (a search from 1) is Oracle's null and 0 here.
create function compat_first.instr(str text, patt text, pos numeric, nth numeric) returns integer
  language plpgsql immutable strict parallel safe
as $$
begin
  if trunc(nth) < 1 then
    raise exception 'argument ''%'' is out of range', nth using errcode = '22003';
  end if;
  if str = '' or patt = '' then
    return null;
  end if;
  if trunc(pos) = 0 or abs(trunc(pos)) > pg_catalog.length(str) then
    return 0;
  end if;
  return oracle.instr(str, patt, trunc(pos)::integer, least(trunc(nth), pg_catalog.length(str) + 1)::integer);
end
$$;
create function compat_first.instr(str text, patt text, pos numeric) returns integer
  language sql immutable strict parallel safe
as $$ select compat_first.instr(str, patt, pos, 1) $$;
create function compat_first.instr(str text, patt text, pos integer, nth integer) returns integer
  language sql immutable strict parallel safe
as $$ select compat_first.instr(str, patt, pos::numeric, nth::numeric) $$;
create function compat_first.instr(str text, patt text, pos integer) returns integer
  language sql immutable strict parallel safe
as $$ select compat_first.instr(str, patt, pos::numeric, 1) $$;
create function compat_first.instr(str text, patt text) returns integer
  language sql immutable strict parallel safe
as $$ select compat_first.instr(str, patt, 1, 1) $$;

-- NVL(expr1, expr2): expr2 when expr1 is null; on text, '' is null on both sides. Other types
-- keep orafce's nvl.
create function compat_first.nvl(text, text) returns text
  language sql immutable parallel safe
as $$ select coalesce(nullif($1, ''), nullif($2, '')) $$;

grant usage on schema compat_first to public;
