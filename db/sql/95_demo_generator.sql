-- Generators of the large benchmark sets (set-based). Company 900 holds them.
set search_path = compat_first, pg_catalog, oracle, tarvo, tarvo_fis, compat, public;

-- A chart of p_contas accounts for company 900: 4 + 20 + 200 synthetic accounts over
-- four-level ones. Every 100th four-level account is marked invalid but sound; every 1000th
-- (from the 500th) hangs under a level-3 account that does not exist and stays invalid.
create function demo.generate_chart(p_contas integer) returns void
  language sql
as $$
  insert into tarvo_fis.conta_contabil
    (codigo_conta_contabil, codigo_empresa, classificacao, descricao, nivel, estrutura_valida, ativa)
  select 9000000 + n, 900, a::text, 'GRUPO ' || a, 1, 1, 1 from generate_series(1, 4) a, lateral (select a as n) x
  union all
  select 9000000 + a * 10 + b, 900, a || '.' || b, 'SUBGRUPO ' || a || '.' || b, 2, 1, 1
    from generate_series(1, 4) a, generate_series(1, 5) b
  union all
  select 9000100 + (a - 1) * 50 + (b - 1) * 10 + c, 900, a || '.' || b || '.' || lpad(c::text, 2, '0'),
         'CONTA SINTÉTICA ' || a || '.' || b || '.' || lpad(c::text, 2, '0'), 3, 1, 1
    from generate_series(1, 4) a, generate_series(1, 5) b, generate_series(1, 10) c
  union all
  select 9100000 + n, 900,
         g.a || '.' || g.b || '.' || case when n % 1000 = 500 then '99' else lpad(g.c::text, 2, '0') end
           || '.' || lpad(n::text, 5, '0'),
         'Conta analítica ' || n, 4, case when n % 100 = 0 or n % 1000 = 500 then 0 else 1 end, 1
    from generate_series(1, greatest(p_contas - 224, 0)) n,
         lateral (select (n % 200) / 50 + 1 as a, (n % 50) / 10 + 1 as b, n % 10 + 1 as c) g
$$;

-- p_movimentos movement lines in documents of two lines over 2025: every 100th document is
-- unbalanced, every 97th has origin 9 (no rule); the others post.
create function demo.generate_movements(p_movimentos integer) returns void
  language sql
as $$
  insert into tarvo_fis.movimento
    (id_movimento, chave, codigo_empresa, id_filial, id_origem, especie, documento, data, id_operacao, valor)
  select 10000000 + n, 10000000 + d, 900, null,
         case when d % 97 = 0 then 9 else 1 + d % 3 end,
         'NF-e', lpad(d::text, 9, '0'), timestamp '2025-01-01' + (d % 365) * interval '1 day',
         case when n % 2 = 0 then 1 else 2 end,
         case when n % 2 = 1 and d % 100 = 0 then 99.00 + d % 1000 else 100.00 + d % 1000 end
    from generate_series(0, p_movimentos - 1) n, lateral (select n / 2 as d) x
$$;

-- p_quantidade findings in the current session's inconsistency table (session-private, so a
-- benchmark calls this on its own connection); every 10th description exceeds 250 characters.
create function demo.generate_inconsistencies(p_quantidade integer) returns void
  language sql
as $$
  insert into tarvo_fis.inconsistencia_contabilizacao
    (codigo_empresa, chave, especie, documento, data, descricao_erro, id_integracao_contabil)
  select 900, 10000000 + i, case i % 3 when 0 then 'NF-e' when 1 then 'NFC-e' else 'CT-e' end,
         lpad(i::text, 9, '0'), timestamp '2025-01-01' + (i % 365) * interval '1 day',
         case when i % 10 = 0
              then 'Documento desbalanceado: ' || repeat('débito e crédito divergentes na linha ' || i || '; ', 8)
              else 'Não existe regra contábil para a origem 9 - Integração Externa e a operação ' || i % 12 || '.' end,
         i
    from generate_series(1, p_quantidade) i
$$;

-- The benchmark sets: company 900 with its chart, rules, an open 2025 and the movement; the
-- inconsistencies go to the calling session. Replaces an earlier run.
create function demo.generate_large(p_movimentos integer, p_inconsistencias integer, p_contas integer)
  returns void
  language plpgsql
as $$
begin
  -- The generated rows are consistent by construction: skip the per-row foreign-key checks.
  set local session_replication_role = replica;
  delete from tarvo_fis.lancamento_contabil where codigo_empresa = 900;
  delete from tarvo_fis.movimento where codigo_empresa = 900;
  delete from tarvo_fis.regra_contabil where codigo_empresa = 900;
  delete from tarvo_ctb.referential_mapping where codigo_empresa = 900;
  delete from tarvo_fis.conta_contabil where codigo_empresa = 900;
  delete from tarvo_fis.encerramento_exercicio
   where id_configuracao_exercicio in (select id_configuracao_exercicio
                                         from tarvo_fis.configuracao_exercicio where codigo_empresa = 900);
  delete from tarvo_fis.configuracao_exercicio where codigo_empresa = 900;
  delete from tarvo.empresas_permitidas where codigo_empresa = 900;
  delete from tarvo_fis.empresa where codigo_empresa = 900;

  insert into tarvo_fis.empresa (codigo_empresa, razao_social, cgc, inscricao_estadual)
  values (900, 'Atacado Benchmark Ltda', '90.000.000/0001-00', '900.000.000.900');
  insert into tarvo.empresas_permitidas (codigo_empresa) values (900);
  insert into tarvo_fis.configuracao_exercicio
    (id_configuracao_exercicio, identificador, data_inicio, data_final, situacao, codigo_empresa)
  values (900, '2025', '2025-01-01', '2025-12-31', 'A', 900);

  insert into tarvo_fis.origem (id_origem, descricao) values
    (1, 'Vendas'), (2, 'Compras'), (3, 'Financeiro'), (9, 'Integração Externa')
  on conflict do nothing;
  insert into tarvo_fis.operacao_contabil (id_operacao, descricao) values
    (1, 'Venda - total do documento'), (2, 'Venda - receita')
  on conflict do nothing;

  perform demo.generate_chart(p_contas);
  -- op 1 debits, op 2 credits; sound four-level accounts 9100001.. 9100006
  insert into tarvo_fis.regra_contabil
    (codigo_empresa, id_origem, id_operacao, codigo_conta_debito, codigo_conta_credito)
  select 900, o, op, case when op = 1 then 9100000 + o * 2 - 1 end,
         case when op = 2 then 9100000 + o * 2 end
    from generate_series(1, 3) o, generate_series(1, 2) op;

  -- Every analytic account mapped: the bookkeeping checks find only what the set plants.
  insert into tarvo_ctb.referential_mapping (codigo_empresa, codigo_conta_contabil, codigo_referencial)
  select k.codigo_empresa, k.codigo_conta_contabil, '1.01.' || k.codigo_conta_contabil
    from tarvo_ctb.account_kind k
   where k.codigo_empresa = 900 and k.analitica = 1;

  perform demo.generate_movements(p_movimentos);
  if p_inconsistencias > 0 then
    perform demo.generate_inconsistencies(p_inconsistencias);
  end if;
  analyze tarvo_fis.movimento;
  analyze tarvo_fis.conta_contabil;
  analyze tarvo_fis.lancamento_contabil;
end
$$;
