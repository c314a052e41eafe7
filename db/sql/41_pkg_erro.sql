-- TARVO.PKG_ERRO: from a failure's text to the message a user reads.
-- The text is the server's message followed by DETAIL/HINT lines and a last line
-- "SQLSTATE: xxxxx" (Oracle texts carry ORA-nnnnn codes instead). Rules are tried in ORDEM;
-- the first whose pattern (an ARE; "(?i)" ignores case) matches gives the message.
set search_path = compat_first, pg_catalog, oracle, tarvo, tarvo_fis, compat, public;

create table tarvo.mensagem_erro_regra (
  ordem               integer  constraint pk_mensagem_erro_regra primary key,
  padrao              text     not null,
  mensagem            text,
  -- true: the failure's own first line is the message (errors raised on purpose by routines)
  usa_texto_original  boolean  not null default false,
  constraint ck_mensagem_erro_regra_mensagem check (usa_texto_original or mensagem is not null)
);

insert into tarvo.mensagem_erro_regra (ordem, padrao, mensagem, usa_texto_original) values
  (10, 'CTB_ONLINE',
   E'A contabilização on-line encontrou inconsistências.\nConsulte as inconsistências da contabilização e corrija-as antes de continuar.', false),
  (20, '(?i)SQLSTATE: 08|conexão.*(perdida|encerrada|interrompida)|server closed the connection|no connection to the server|ORA-0311[34]|ORA-12541',
   E'A conexão com o banco de dados foi perdida.\nFeche o sistema e entre novamente.', false),
  -- The schema's own constraints, by name.
  (30, 'uk_conta_contabil_classificacao',
   'Já existe uma conta contábil com esta classificação nesta empresa.', false),
  (31, 'ck_conta_contabil_ativa',
   'Situação da conta contábil inválida: informe 1 (ativa) ou 0 (inativa).', false),
  (32, 'ck_conta_contabil_estrutura',
   'Indicador de estrutura válida inválido: informe 1 (válida) ou 0 (não válida).', false),
  (33, 'pk_empresa\M',
   'Já existe uma empresa cadastrada com este código.', false),
  -- A foreign key speaks of the child on insert or update, of the parent on delete; the
  -- delete falls through to the general "still referenced" rule.
  (34, '(?i)insert or update on table.*fk_filial_empresa',
   'A empresa informada para a filial não está cadastrada.', false),
  (35, 'ck_configuracao_exercicio_periodo',
   'A data final do exercício não pode ser anterior à data inicial.', false),
  (36, '(?i)insert or update on table.*fk_encerramento_exercicio_configuracao',
   'O exercício informado no encerramento não está cadastrado.', false),
  (37, 'pk_regra_contabil',
   'Já existe uma regra contábil para esta empresa, origem e operação.', false),
  (38, 'ck_regra_contabil_conta',
   'Informe ao menos uma conta, de débito ou de crédito, na regra contábil.', false),
  -- Classes of failure, by SQLSTATE or Oracle code.
  (50, 'SQLSTATE: 23505|ORA-00001',
   'Registro já cadastrado: os dados informados duplicam um registro existente.', false),
  (51, '(?i)update or delete on table.*SQLSTATE: 23503|ORA-02292',
   E'O registro não pode ser excluído nem alterado,\npois existem outros registros que dependem dele.', false),
  (52, 'SQLSTATE: 23503|ORA-02291',
   'O registro relacionado informado não está cadastrado.', false),
  (53, 'SQLSTATE: 23502|ORA-01400',
   'Campo obrigatório não informado.', false),
  (54, 'SQLSTATE: 23514|ORA-02290',
   'O valor informado não é permitido para este campo.', false),
  (55, 'SQLSTATE: 42501|ORA-01031|ORA-01924',
   E'Permissão negada: o usuário não tem acesso a esta operação.\nVerifique as permissões com o administrador do sistema.', false),
  (56, 'SQLSTATE: 40P01|ORA-00060',
   E'A operação conflitou com a de outro usuário.\nTente novamente.', false),
  (57, 'SQLSTATE: 55P03|ORA-00054',
   'O registro está bloqueado por outro usuário. Tente novamente em instantes.', false),
  (58, 'SQLSTATE: 57014|ORA-01013',
   'A operação foi cancelada.', false),
  (59, 'SQLSTATE: 22001|ORA-12899',
   'O valor informado é maior que o tamanho permitido para o campo.', false),
  (60, 'SQLSTATE: 22012|ORA-01476',
   'Divisão por zero.', false),
  (61, 'SQLSTATE: 22P02|SQLSTATE: 2200[78]|ORA-01722|ORA-018[0-9]{2}',
   'Valor inválido: verifique os números e as datas informados.', false),
  (62, 'SQLSTATE: 25P02',
   E'A transação foi interrompida por um erro anterior.\nDesfaça a operação e tente novamente.', false),
  (63, 'SQLSTATE: 42P01|SQLSTATE: 42883|ORA-00942|ORA-06550',
   E'Objeto do banco de dados não encontrado.\nVerifique com o suporte a versão do banco de dados.', false),
  -- Errors the routines raise on purpose carry their own text for the user.
  (80, 'SQLSTATE: P0001|ORA-20[0-9]{3}', null, true),
  -- So do the posting window's refusals to read a selection from a closed or empty list.
  (81, '^Nenhuma (empresa|filial|origem) selecionada: ', null, true),
  (1000, '^',
   E'Ocorreu um erro inesperado.\nUse "Copiar informações técnicas" e envie as informações ao suporte.', false);

-- First line of a failure's text, without a leading "ERROR:" or "ORA-nnnnn:" label.
create function tarvo.pkg_erro$primeira_linha(p_erro text) returns text
  language sql immutable
as $$
  select regexp_replace(split_part(p_erro, E'\n', 1), '^\s*(ERRO(R)?:|ORA-[0-9]{5}:)\s*', '')
$$;

create function tarvo.pkg_erro$mensagem_erro(p_erro text) returns text
  language sql stable
as $$
  select case when r.usa_texto_original
              then coalesce(nullif(tarvo.pkg_erro$primeira_linha(p_erro), ''), r.mensagem)
              else r.mensagem end
    from tarvo.mensagem_erro_regra r
   where coalesce(p_erro, '') ~ r.padrao
   order by r.ordem
   limit 1
$$;
