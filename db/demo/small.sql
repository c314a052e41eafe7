-- The small fixed demo data set (described in db/README.md; tests rely on it).
set search_path = compat_first, pg_catalog, oracle, tarvo, tarvo_fis, compat, public;

insert into tarvo_fis.empresa (codigo_empresa, razao_social, cgc, inscricao_estadual) values
  (1, 'Comercial Tarvo Ltda',                  '12.345.678/0001-90', '110.042.490.114'),
  (2, 'Padaria São João ltda',                 '23.456.789/0001-01', '220.153.501.225'),
  (3, 'Indústria Coligada Norte S.A.',         '34.567.890/0001-12', '330.264.612.336'),
  (4, 'Distribuidora Sul Não Permitida Ltda',  '45.678.901/0001-23', '440.375.723.447'),
  (5, 'Comercial Tarvo Filial Centro',         '12.345.678/0002-71', '110.042.490.225'),
  (6, 'Comercial Tarvo Filial Porto',          '12.345.678/0003-52', '110.042.490.336');

-- 5 and 6 are plain branches of 1; 3 is an associated company of 1.
insert into tarvo_fis.filial (id_filial, codigo_empresa, codigo_empresa_filial, codigo_filial, coligada) values
  (1, 1, 5, 2, 0),
  (2, 1, 6, 3, 0),
  (3, 1, 3, 4, 1);

insert into tarvo.empresas_permitidas (codigo_empresa) values (1), (2), (3), (5);

insert into tarvo.config_tarvo (id_config, utiliza_ctb_custo) values (1, 1);

insert into tarvo_fis.origem (id_origem, descricao) values
  (0,  'Lançamentos Manuais'),
  (1,  'Vendas'),
  (2,  'Compras'),
  (3,  'Financeiro'),
  (4,  'Estoque'),
  (9,  'Integração Externa'),
  (15, 'Contabilidade de Custos'),
  (99, 'Encerramento do Exercício');

insert into tarvo_fis.operacao_contabil (id_operacao, descricao) values
  (1,  'Venda - total do documento'),
  (2,  'Venda - receita'),
  (3,  'Venda - ICMS'),
  (4,  'Compra - mercadorias'),
  (5,  'Compra - fornecedor'),
  (6,  'Recebimento de cliente'),
  (7,  'Pagamento a fornecedor'),
  (8,  'Consumo interno'),
  (9,  'Rateio de custos'),
  (10, 'Apuração de resultado'),
  (11, 'Transferência entre contas'),
  (12, 'Integração - título'),
  (13, 'Ajuste - conta sintética'),
  (14, 'Venda - exterior');

-- Charts of accounts (codigo, empresa, classificacao, descricao, nivel, estrutura_valida, ativa).
insert into tarvo_fis.conta_contabil
  (codigo_conta_contabil, codigo_empresa, classificacao, descricao, nivel, estrutura_valida, ativa) values
  -- Company 1: 1.1.01.002 and 2.1 are marked invalid but are sound (re-validation fixes them).
  (101, 1, '1',          'ATIVO',                          1, 1, 1),
  (102, 1, '1.1',        'ATIVO CIRCULANTE',               2, 1, 1),
  (103, 1, '1.1.01',     'DISPONÍVEL',                     3, 1, 1),
  (104, 1, '1.1.01.001', 'Caixa Geral',                    4, 1, 1),
  (105, 1, '1.1.01.002', 'Banco Conta Movimento',          4, 0, 1),
  (106, 1, '1.1.02',     'CLIENTES',                       3, 1, 1),
  (107, 1, '1.1.02.001', 'Clientes Nacionais',             4, 1, 1),
  (108, 1, '1.1.03',     'ESTOQUES',                       3, 1, 1),
  (109, 1, '1.1.03.001', 'Mercadorias para Revenda',       4, 1, 1),
  (110, 1, '2',          'PASSIVO',                        1, 1, 1),
  (111, 1, '2.1',        'PASSIVO CIRCULANTE',             2, 0, 1),
  (112, 1, '2.1.01',     'FORNECEDORES',                   3, 1, 1),
  (113, 1, '2.1.01.001', 'Fornecedores Nacionais',         4, 1, 1),
  (114, 1, '2.1.02',     'OBRIGAÇÕES FISCAIS',             3, 1, 1),
  (115, 1, '2.1.02.001', 'ICMS a Recolher',                4, 1, 1),
  (116, 1, '3',          'RECEITAS',                       1, 1, 1),
  (117, 1, '3.1',        'RECEITA OPERACIONAL',            2, 1, 1),
  (118, 1, '3.1.01',     'VENDAS',                         3, 1, 1),
  (119, 1, '3.1.01.001', 'Venda de Mercadorias',           4, 1, 1),
  (120, 1, '4',          'CUSTOS E DESPESAS',              1, 1, 1),
  (121, 1, '4.1',        'CUSTOS OPERACIONAIS',            2, 1, 1),
  (122, 1, '4.1.01',     'CUSTOS',                         3, 1, 1),
  (123, 1, '4.1.01.001', 'Custo das Mercadorias Vendidas', 4, 1, 1),
  (124, 1, '4.1.01.002', 'ICMS sobre Vendas',              4, 1, 1),
  (125, 1, '4.1.01.003', 'Material de Consumo',            4, 1, 0),
  (126, 1, '4.1.01.004', 'Rateio de Custos',               4, 1, 1),
  -- Company 2: structures that stay invalid (1.1.1.1 has no 1.1.1; 3.1.01.001 declares level 3;
  -- 1.2.01 sits under the inactive 1.2) next to marked-invalid sound ones.
  (201, 2, '1',          'ATIVO',                          1, 1, 1),
  (202, 2, '1.1',        'ATIVO CIRCULANTE',               2, 1, 1),
  (203, 2, '1.1.01',     'DISPONÍVEL',                     3, 1, 1),
  (204, 2, '1.1.01.001', 'Caixa',                          4, 0, 1),
  (205, 2, '1.1.1.1',    'Caixa da Loja',                  4, 0, 1),
  (206, 2, '2',          'PASSIVO',                        1, 1, 1),
  (207, 2, '2.1',        'PASSIVO CIRCULANTE',             2, 0, 1),
  (208, 2, '2.1.01',     'FORNECEDORES',                   3, 1, 1),
  (209, 2, '2.1.01.001', 'Fornecedores de Farinha',        4, 1, 1),
  (210, 2, '3',          'RECEITAS',                       1, 1, 1),
  (211, 2, '3.1',        'RECEITA OPERACIONAL',            2, 1, 1),
  (212, 2, '3.1.01',     'VENDAS',                         3, 1, 1),
  (213, 2, '3.1.01.001', 'Venda de Pães',                  3, 0, 1),
  (214, 2, '1.2',        'ATIVO NÃO CIRCULANTE',           2, 1, 0),
  (215, 2, '1.2.01',     'IMOBILIZADO',                    3, 0, 1),
  (216, 2, '1.2.01.001', 'Máquinas e Equipamentos',        4, 0, 1),
  (217, 2, '3.1.01.002', 'Venda de Bolos',                 4, 0, 0),
  -- A top-level account that stays invalid: NIVEL 2 for a classification without a dot.
  (218, 2, '4',          'DESPESAS',                       2, 0, 1),
  -- Company 3 (associated with 1): all sound.
  (301, 3, '1',          'ATIVO',                          1, 1, 1),
  (302, 3, '1.1',        'ATIVO CIRCULANTE',               2, 1, 1),
  (303, 3, '1.1.02',     'CLIENTES',                       3, 1, 1),
  (304, 3, '1.1.02.001', 'Clientes Nacionais',             4, 1, 1),
  (305, 3, '1.1.03',     'ESTOQUES',                       3, 1, 1),
  (306, 3, '1.1.03.001', 'Matéria-prima',                  4, 1, 1),
  (307, 3, '2',          'PASSIVO',                        1, 1, 1),
  (308, 3, '2.1',        'PASSIVO CIRCULANTE',             2, 1, 1),
  (309, 3, '2.1.01',     'FORNECEDORES',                   3, 1, 1),
  (310, 3, '2.1.01.001', 'Fornecedores Nacionais',         4, 1, 1),
  (311, 3, '3',          'RECEITAS',                       1, 1, 1),
  (312, 3, '3.1',        'RECEITA OPERACIONAL',            2, 1, 1),
  (313, 3, '3.1.01',     'VENDAS',                         3, 1, 1),
  (314, 3, '3.1.01.001', 'Venda de Produtos',              4, 1, 1),
  (315, 3, '1.1.02.002', 'Clientes Exterior',              4, 1, 1),
  -- Company 4 (not permitted).
  (401, 4, '1',          'ATIVO',                          1, 1, 1),
  (402, 4, '1.1',        'ATIVO CIRCULANTE',               2, 1, 1);

-- Posting rules (empresa, origem, operacao, debito, credito); 999 is no account at all.
insert into tarvo_fis.regra_contabil
  (codigo_empresa, id_origem, id_operacao, codigo_conta_debito, codigo_conta_credito) values
  (1, 1,  1,  107,  null),
  (1, 1,  2,  null, 119),
  (1, 1,  3,  124,  115),
  (1, 2,  4,  109,  null),
  (1, 2,  5,  null, 113),
  (1, 3,  6,  104,  107),
  (1, 3,  7,  113,  104),
  (1, 4,  8,  125,  109),
  (1, 15, 9,  123,  126),
  (1, 99, 10, 119,  999),
  (1, 0,  11, 105,  104),
  (2, 1,  1,  204,  null),
  (2, 1,  2,  null, 213),
  (2, 3,  7,  209,  204),
  (3, 1,  1,  304,  null),
  (3, 1,  2,  null, 314),
  (3, 2,  4,  306,  null),
  (3, 2,  5,  null, 310),
  (3, 1,  13, 303,  314),
  (3, 1,  14, 315,  314);

-- Fiscal years: company 1 has 2023 closed, 2024 with a cancelled closing, 2025 and 2026 open.
insert into tarvo_fis.configuracao_exercicio
  (id_configuracao_exercicio, identificador, data_inicio, data_final, situacao, codigo_empresa) values
  (1, '2023', '2023-01-01', '2023-12-31', 'E', 1),
  (2, '2024', '2024-01-01', '2024-12-31', 'A', 1),
  (3, '2025', '2025-01-01', '2025-12-31', 'A', 1),
  (4, '2026', '2026-01-01', '2026-12-31', 'A', 1),
  (5, '2025', '2025-01-01', '2025-12-31', 'A', 2),
  (6, '2026', '2026-01-01', '2026-12-31', 'A', 2),
  (7, '2025', '2025-01-01', '2025-12-31', 'A', 3),
  (8, '2026', '2026-01-01', '2026-12-31', 'A', 3),
  (9, '2024', '2024-01-01', '2024-12-31', 'E', 3);

insert into tarvo_fis.encerramento_exercicio
  (id_encerramento_exercicio, id_configuracao_exercicio, data_base, data_cancelamento) values
  (1, 1, '2023-12-31', null),
  (2, 2, '2024-12-31', '2025-01-20');

-- Movement lines (chave, filial, origem, especie, documento, data, operacao, valor).
insert into tarvo_fis.movimento
  (chave, codigo_empresa, id_filial, id_origem, especie, documento, data, id_operacao, valor)
select chave, empresa, filial, origem, especie, documento, data::timestamp, operacao, valor
  from (values
  -- Company 1, head office
  (1001, 1, null::numeric, 1,  'NF-e',  '000101', '2025-03-10', 1,  1000.00),
  (1001, 1, null, 1,  'NF-e',  '000101', '2025-03-10', 2,  1000.00),
  (1001, 1, null, 1,  'NF-e',  '000101', '2025-03-10', 3,   180.00),
  (1002, 1, null, 1,  'NF-e',  '000102', '2025-03-15', 1,   500.00),
  (1002, 1, null, 1,  'NF-e',  '000102', '2025-03-15', 2,   450.00),
  (1003, 1, null, 2,  'NF-e',  '004512', '2025-03-12', 4,  2500.00),
  (1003, 1, null, 2,  'NF-e',  '004512', '2025-03-12', 5,  2500.00),
  (1004, 1, null, 3,  'REC',   '000033', '2025-03-20', 6,  1000.00),
  (1005, 1, null, 9,  'INT',   '900001', '2025-03-18', 12,  300.00),
  (1006, 1, null, 4,  'REQ',   '000007', '2025-03-22', 8,   150.00),
  (1007, 1, null, 99, 'ENC',   '2024',   '2025-03-31', 10,  100.00),
  (1008, 1, null, 0,  'LCM',   '000001', '2025-03-25', 11,  700.00),
  (1009, 1, null, 15, 'RAT',   '000015', '2025-03-28', 9,   420.00),
  (1010, 1, null, 1,  'NF-e',  '000090', '2023-11-20', 1,   300.00),
  (1010, 1, null, 1,  'NF-e',  '000090', '2023-11-20', 2,   300.00),
  (1011, 1, null, 1,  'NF-e',  '000095', '2024-06-10', 1,   800.00),
  (1011, 1, null, 1,  'NF-e',  '000095', '2024-06-10', 2,   800.00),
  -- Company 1, branch 1 (company 5; branch key 2)
  (2001, 1, 1, 1,  'NFC-e', '010001', '2025-03-10', 1,   250.00),
  (2001, 1, 1, 1,  'NFC-e', '010001', '2025-03-10', 2,   250.00),
  (2002, 1, 1, 2,  'NF-e',  '010002', '2025-03-11', 4,   900.00),
  (2002, 1, 1, 2,  'NF-e',  '010002', '2025-03-11', 5,   900.00),
  (2003, 1, 1, 9,  'INT',   '910001', '2025-03-12', 12,   50.00),
  -- Company 1, branch 2 (company 6; branch key 3)
  (3001, 1, 2, 1,  'NFC-e', '020001', '2025-03-10', 1,   120.00),
  (3001, 1, 2, 1,  'NFC-e', '020001', '2025-03-10', 2,   120.00),
  (3002, 1, 2, 3,  'PAG',   '020002', '2025-03-14', 7,   400.00),
  -- Company 3, through its associated-company entry (branch 3; branch key 4)
  (4001, 3, 3, 1,  'NF-e',  '300001', '2025-03-05', 1,  2000.00),
  (4001, 3, 3, 1,  'NF-e',  '300001', '2025-03-05', 2,  2000.00),
  (4002, 3, 3, 2,  'NF-e',  '300002', '2025-03-06', 4,  1500.00),
  (4002, 3, 3, 2,  'NF-e',  '300002', '2025-03-06', 5,  1400.00),
  -- Company 2, head office
  (5001, 2, null, 1,  'NFC-e', '000501', '2025-03-10', 1,    35.50),
  (5001, 2, null, 1,  'NFC-e', '000501', '2025-03-10', 2,    35.50),
  (5002, 2, null, 3,  'PAG',   '000502', '2025-03-11', 7,   610.00),
  -- Company 4, head office
  (6001, 4, null, 1,  'NF-e',  '000601', '2025-03-10', 1,    10.00)
  ) as v(chave, empresa, filial, origem, especie, documento, data, operacao, valor);

-- The referential chart's code of every analytic account of companies 1 to 3 but 3's
-- 1.1.02.002 (the bookkeeping checks' unmapped account).
insert into tarvo_ctb.referential_mapping (codigo_empresa, codigo_conta_contabil, codigo_referencial)
select k.codigo_empresa, k.codigo_conta_contabil, '1.01.01.' || lpad(k.codigo_conta_contabil::text, 4, '0')
  from tarvo_ctb.account_kind k
 where k.codigo_empresa in (1, 2, 3) and k.analitica = 1 and k.codigo_conta_contabil <> 315;

-- Company 3, February 2026 (and 2024, a fiscal year closed without a closing run): documents
-- the routine posts that the digital bookkeeping's rules reject, one rule each (db/README.md).
insert into tarvo_fis.movimento
  (chave, codigo_empresa, id_filial, id_origem, especie, documento, data, id_operacao, valor, historico)
select chave, 3, 3, 1, 'NF-e', documento, data::timestamp, operacao, valor, historico
  from (values
  (4101, '300101', '2026-02-02', 13,  10.00, null::text),
  (4102, '300102', '2026-02-03', 14,  20.00, null),
  (4103, '300103', '2026-02-04', 1,   30.00, ''),
  (4103, '300103', '2026-02-04', 2,   30.00, ''),
  (4104, '300104', '2026-02-05', 1,   40.00, null),
  (4104, '300104', '2026-02-05', 1,   41.00, null),
  (4104, '300104', '2026-02-05', 2,   40.00, null),
  (4104, '300104', '2026-02-05', 2,   41.00, null),
  (4105, '300105', '2026-02-06', 1,   50.00, null),
  (4105, '300105', '2026-02-09', 2,   50.00, null),
  (4106, '300106', '2024-05-10', 1,   60.00, null),
  (4106, '300106', '2024-05-10', 2,   60.00, null)
  ) as v(chave, documento, data, operacao, valor, historico);
