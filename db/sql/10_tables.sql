-- The ERP's tables. Oracle types: NUMBER -> numeric, DATE -> timestamp(0), VARCHAR2 -> text.
set search_path = compat_first, pg_catalog, oracle, tarvo, tarvo_fis, compat, public;

create table tarvo_fis.empresa (
  codigo_empresa      numeric  constraint pk_empresa primary key,
  razao_social        text     not null,
  cgc                 text,
  inscricao_estadual  text
);

-- A branch of a company; COLIGADA 1 marks an associated company instead of a plain branch.
create table tarvo_fis.filial (
  id_filial              numeric  constraint pk_filial primary key,
  codigo_empresa         numeric  not null constraint fk_filial_empresa references tarvo_fis.empresa,
  codigo_empresa_filial  numeric  not null constraint fk_filial_empresa_filial references tarvo_fis.empresa,
  codigo_filial          numeric  not null,
  coligada               numeric  not null default 0 constraint ck_filial_coligada check (coligada in (0, 1))
);

create table tarvo_fis.origem (
  id_origem  numeric  constraint pk_origem primary key,
  descricao  text     not null
);

create table tarvo.empresas_permitidas (
  codigo_empresa  numeric  constraint pk_empresas_permitidas primary key
                           constraint fk_empresas_permitidas_empresa references tarvo_fis.empresa
);

-- One row: the installation's switches.
create table tarvo.config_tarvo (
  id_config          numeric  default 1 constraint pk_config_tarvo primary key
                              constraint ck_config_tarvo_unica check (id_config = 1),
  utiliza_ctb_custo  numeric  constraint ck_config_tarvo_ctb_custo check (utiliza_ctb_custo in (0, 1))
);

-- Chart of accounts; CLASSIFICACAO holds the levels joined by ".", NIVEL the declared level.
create table tarvo_fis.conta_contabil (
  codigo_conta_contabil  numeric  constraint pk_conta_contabil primary key,
  codigo_empresa         numeric  not null constraint fk_conta_contabil_empresa references tarvo_fis.empresa,
  classificacao          text     not null,
  descricao              text     not null,
  nivel                  numeric  not null,
  estrutura_valida       numeric  not null default 0
                                  constraint ck_conta_contabil_estrutura check (estrutura_valida in (0, 1)),
  ativa                  numeric  not null default 1 constraint ck_conta_contabil_ativa check (ativa in (0, 1)),
  constraint uk_conta_contabil_classificacao unique (codigo_empresa, classificacao)
);
create index ix_conta_contabil_invalida on tarvo_fis.conta_contabil (codigo_empresa)
  where estrutura_valida = 0;

-- Fiscal years; SITUACAO 'A' open, 'E' closed (informative only).
create table tarvo_fis.configuracao_exercicio (
  id_configuracao_exercicio  numeric       constraint pk_configuracao_exercicio primary key,
  identificador              text          not null,
  data_inicio                timestamp(0)  not null,
  data_final                 timestamp(0)  not null,
  situacao                   text          not null default 'A'
                                           constraint ck_configuracao_exercicio_situacao check (situacao in ('A', 'E')),
  codigo_empresa             numeric       not null constraint fk_configuracao_exercicio_empresa
                                           references tarvo_fis.empresa,
  constraint ck_configuracao_exercicio_periodo check (data_final >= data_inicio)
);

-- A closing stands while DATA_CANCELAMENTO is null.
create table tarvo_fis.encerramento_exercicio (
  id_encerramento_exercicio  numeric       constraint pk_encerramento_exercicio primary key,
  id_configuracao_exercicio  numeric       not null constraint fk_encerramento_exercicio_configuracao
                                           references tarvo_fis.configuracao_exercicio,
  data_base                  timestamp(0)  not null,
  data_cancelamento          timestamp(0)
);

create table tarvo_fis.operacao_contabil (
  id_operacao  numeric  constraint pk_operacao_contabil primary key,
  descricao    text     not null
);

-- Which accounts an operation of an origin debits and credits. A rule may carry one side
-- only; the other lines of the document must then balance it. The accounts are codes that
-- the chart may have lost since: the generation reports that.
create table tarvo_fis.regra_contabil (
  codigo_empresa        numeric  not null constraint fk_regra_contabil_empresa references tarvo_fis.empresa,
  id_origem             numeric  not null constraint fk_regra_contabil_origem references tarvo_fis.origem,
  id_operacao           numeric  not null constraint fk_regra_contabil_operacao references tarvo_fis.operacao_contabil,
  codigo_conta_debito   numeric,
  codigo_conta_credito  numeric,
  constraint pk_regra_contabil primary key (codigo_empresa, id_origem, id_operacao),
  constraint ck_regra_contabil_conta check (codigo_conta_debito is not null or codigo_conta_credito is not null)
);

-- Movement documents, one row per line; the lines of a document share CHAVE.
-- ID_FILIAL null is the head office's own movement.
create sequence tarvo_fis.sq_movimento;
create table tarvo_fis.movimento (
  id_movimento    numeric       default nextval('tarvo_fis.sq_movimento') constraint pk_movimento primary key,
  chave           numeric       not null,
  codigo_empresa  numeric       not null constraint fk_movimento_empresa references tarvo_fis.empresa,
  id_filial       numeric       constraint fk_movimento_filial references tarvo_fis.filial,
  id_origem       numeric       not null constraint fk_movimento_origem references tarvo_fis.origem,
  especie         text          not null,
  documento       text          not null,
  data            timestamp(0)  not null,
  id_operacao     numeric       not null constraint fk_movimento_operacao references tarvo_fis.operacao_contabil,
  valor           numeric(15,2) not null constraint ck_movimento_valor check (valor >= 0),
  historico       text          -- the entry's description; null: species and document
);
create index ix_movimento_empresa_data on tarvo_fis.movimento (codigo_empresa, data);
create index ix_movimento_chave on tarvo_fis.movimento (chave);

-- Generated journal entries: per movement line a debit and/or a credit.
create sequence tarvo_fis.sq_lancamento_contabil;
create table tarvo_fis.lancamento_contabil (
  id_lancamento_contabil  numeric       default nextval('tarvo_fis.sq_lancamento_contabil')
                                        constraint pk_lancamento_contabil primary key,
  codigo_empresa          numeric       not null,
  id_filial               numeric,
  id_origem               numeric       not null,
  chave                   numeric       not null,
  especie                 text          not null,
  documento               text          not null,
  data                    timestamp(0)  not null,
  id_movimento            numeric       not null,
  codigo_conta_contabil   numeric       not null,
  natureza                text          not null constraint ck_lancamento_contabil_natureza check (natureza in ('D', 'C')),
  valor                   numeric(15,2) not null,
  historico               text,
  data_geracao            timestamp(0)  not null default localtimestamp(0)
);
create index ix_lancamento_contabil_empresa_data on tarvo_fis.lancamento_contabil (codigo_empresa, data);
create index ix_lancamento_contabil_chave on tarvo_fis.lancamento_contabil (chave);
