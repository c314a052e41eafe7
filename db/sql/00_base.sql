-- Extensions, schemas, roles and the database's session defaults.
create extension if not exists orafce;
create extension if not exists dblink;

create schema if not exists tarvo;
create schema if not exists tarvo_fis;
create schema if not exists compat;
create schema if not exists compat_first;
create schema if not exists demo;

-- Roles are cluster-wide: create them only once.
do $$
begin
  if not exists (select 1 from pg_roles where rolname = 'tarvo_user') then
    create role tarvo_user nologin;
  end if;
  -- NOINHERIT: the demo user gets its rights only through SET ROLE TARVO_USER.
  if not exists (select 1 from pg_roles where rolname = 'tarvo_demo') then
    create role tarvo_demo login noinherit;
  end if;
end
$$;
grant tarvo_user to tarvo_demo;

-- PostgreSQL looks in pg_catalog first unless the path names it: compat_first, which holds
-- only functions whose Oracle rules must beat a built-in of the same name and arguments
-- (substr), comes before it; then oracle, so that orafce's decode, sysdate, dual win.
select set_config('tarvo.install_server_tz', :'server_tz', false);
do $$
begin
  execute format('alter database %I set search_path = compat_first, pg_catalog, oracle, tarvo, tarvo_fis, compat, public',
                 current_database());
  execute format('alter database %I set standard_conforming_strings = on', current_database());
  execute format('alter database %I set orafce.timezone = %L', current_database(), current_setting('tarvo.install_server_tz'));
end
$$;

set search_path = compat_first, pg_catalog, oracle, tarvo, tarvo_fis, compat, public;
