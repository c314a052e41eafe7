<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="pt_BR">
<context>
    <name>BandedReport</name>
    <message>
        <source>Empresa:</source>
        <translation>Company:</translation>
    </message>
    <message>
        <source>Período:</source>
        <translation>Period:</translation>
    </message>
    <message>
        <source>Emissão:</source>
        <translation>Issued:</translation>
    </message>
    <message>
        <source>Pag.:</source>
        <translation>Page:</translation>
    </message>
    <message>
        <source>Não foi possível iniciar a impressão.</source>
        <translation>Printing could not be started.</translation>
    </message>
    <message>
        <source>Não é possível gerar o %1: a fonte &quot;Arial&quot; e a sua substituta &quot;%2&quot; não estão instaladas, e sem elas o texto sairia como caixas ou com outras medidas. Instale o pacote fonts-liberation (apt-get install fonts-liberation).</source>
        <translation>The %1 cannot be produced: the font &quot;Arial&quot; and its substitute &quot;%2&quot; are not installed, and without them the text would come out as boxes or with other measures. Install the package fonts-liberation (apt-get install fonts-liberation).</translation>
    </message>
    <message>
        <source>Não é possível gerar o %1: a fonte &quot;%2&quot; não tem os caracteres &quot;%3&quot;, que sairiam como caixas. Instale o pacote fonts-liberation (apt-get install fonts-liberation).</source>
        <translation>The %1 cannot be produced: the font &quot;%2&quot; lacks the characters &quot;%3&quot;, which would come out as boxes. Install the package fonts-liberation (apt-get install fonts-liberation).</translation>
    </message>
</context>
<context>
    <name>ChartStructureRevalidation</name>
    <message>
        <source>Erro ao executar procedimento de atualização: </source>
        <translation>Error running the update procedure: </translation>
    </message>
    <message>
        <source>Validação da Estrutura do Plano de Contas Concluído.</source>
        <translation>Chart of Accounts Structure Validation Completed.</translation>
    </message>
</context>
<context>
    <name>CheckedDevice</name>
    <message>
        <source>gravação incompleta</source>
        <translation>incomplete write</translation>
    </message>
</context>
<context>
    <name>DeploymentSettings</name>
    <message>
        <source>Informe &quot;role_password&quot; na seção [database] do arquivo indicado por TARVO_SETTINGS ou a variável de ambiente TARVO_ROLE_PASSWORD.</source>
        <translation>Set &quot;role_password&quot; in the [database] section of the file named by TARVO_SETTINGS or the environment variable TARVO_ROLE_PASSWORD.</translation>
    </message>
    <message>
        <source>A senha do papel TARVO_USER não está configurada. </source>
        <translation>The password of the TARVO_USER role is not configured. </translation>
    </message>
    <message>
        <source>A senha do papel TARVO_USER só pode ter letras sem acento, algarismos e os caracteres _ $ #. </source>
        <translation>The password of the TARVO_USER role may only have unaccented letters, digits and the characters _ $ #. </translation>
    </message>
    <message>
        <source>A senha do papel TARVO_USER precisa começar com uma letra. </source>
        <translation>The TARVO_USER role password must begin with a letter. </translation>
    </message>
    <message>
        <source>A senha do papel TARVO_USER pode ter no máximo %1 caracteres. </source>
        <translation>The TARVO_USER role password can have at most %1 characters. </translation>
    </message>
    <message>
        <source>A senha do papel TARVO_USER não pode ser uma palavra reservada do Oracle. </source>
        <translation>The TARVO_USER role password cannot be an Oracle reserved word. </translation>
    </message>
</context>
<context>
    <name>EcdChecks</name>
    <message>
        <source>Lançamentos desbalanceados</source>
        <translation>Unbalanced journal entries</translation>
    </message>
    <message>
        <source>Lançamentos com mais de um débito e mais de um crédito</source>
        <translation>Journal entries with more than one debit and more than one credit</translation>
    </message>
    <message>
        <source>Partidas em conta sintética ou inativa</source>
        <translation>Entry lines on a synthetic or inactive account</translation>
    </message>
    <message>
        <source>Partidas em conta sem mapeamento referencial</source>
        <translation>Entry lines on an account without a referential mapping</translation>
    </message>
    <message>
        <source>Número de lançamento repetido na empresa e no período</source>
        <translation>Journal entry number repeated in the company and period</translation>
    </message>
    <message>
        <source>Partidas com histórico vazio</source>
        <translation>Entry lines with an empty description</translation>
    </message>
    <message>
        <source>Partidas fora do período ou em exercício encerrado</source>
        <translation>Entry lines outside the period or in a closed fiscal year</translation>
    </message>
    <message>
        <source>erro</source>
        <translation>error</translation>
    </message>
    <message>
        <source>aviso</source>
        <translation>warning</translation>
    </message>
    <message>
        <source>Conferindo as regras da escrituração digital (ECD)...</source>
        <translation>Checking the digital bookkeeping (ECD) rules...</translation>
    </message>
</context>
<context>
    <name>FindingsTable</name>
    <message>
        <source>Empresa</source>
        <translation>Company</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Chave</source>
        <translation>Key</translation>
    </message>
    <message>
        <source>Espécie</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Documento</source>
        <translation>Document</translation>
    </message>
    <message>
        <source>Descrição</source>
        <translation>Description</translation>
    </message>
</context>
<context>
    <name>GeneratedEntryTotals</name>
    <message>
        <source>Conta</source>
        <translation>Account</translation>
    </message>
    <message>
        <source>Classificação</source>
        <translation>Classification</translation>
    </message>
    <message>
        <source>Descrição</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Débito</source>
        <translation>Debit</translation>
    </message>
    <message>
        <source>Crédito</source>
        <translation>Credit</translation>
    </message>
    <message>
        <source>Saldo</source>
        <translation>Balance</translation>
    </message>
    <message>
        <source>Origem</source>
        <translation>Origin</translation>
    </message>
    <message>
        <source>Partidas</source>
        <translation>Lines</translation>
    </message>
    <message>
        <source>Empresa</source>
        <translation>Company</translation>
    </message>
    <message>
        <source>Lançamento</source>
        <translation>Entry</translation>
    </message>
    <message>
        <source>Chave</source>
        <translation>Key</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Diferença</source>
        <translation>Difference</translation>
    </message>
</context>
<context>
    <name>InconsistencyReport</name>
    <message>
        <source>Relação Inconsistências Contabilização</source>
        <translation>Posting Inconsistencies</translation>
    </message>
    <message>
        <source>relatório de inconsistências</source>
        <translation>inconsistency report</translation>
    </message>
</context>
<context>
    <name>LibraryRuntime</name>
    <message>
        <source>Data/hora do servidor é muito diferente do computador local.</source>
        <translation>The server&apos;s date/time is very different from the local computer&apos;s.</translation>
    </message>
</context>
<context>
    <name>PostCommand</name>
    <message>
        <source>Não foi possível conectar ao banco de dados.</source>
        <translation>Could not connect to the database.</translation>
    </message>
    <message>
        <source>Não foi possível conectar ao banco de dados: o texto de conexão (--conninfo) é inválido.</source>
        <translation>Could not connect to the database: the connection string (--conninfo) is invalid.</translation>
    </message>
    <message>
        <source>tarvo-post: %1 recebido quando não havia mais o que cancelar; o resultado é o que o banco de dados registrou.</source>
        <translation>tarvo-post: %1 received when there was nothing left to cancel; the outcome is what the database recorded.</translation>
    </message>
    <message>
        <source>tarvo-post: informações técnicas: </source>
        <translation>tarvo-post: technical information: </translation>
    </message>
    <message>
        <source>tarvo-post: não foi possível escrever na saída padrão: %1</source>
        <translation>tarvo-post: could not write to the standard output: %1</translation>
    </message>
    <message>
        <source>%1 e %2 não podem ser o mesmo arquivo.</source>
        <translation>%1 and %2 cannot be the same file.</translation>
    </message>
</context>
<context>
    <name>PostCommandOptions</name>
    <message>
        <source>CÓDIGO</source>
        <translation>CODE</translation>
    </message>
    <message>
        <source>Seleção</source>
        <translation>Selection</translation>
    </message>
    <message>
        <source>empresa (obrigatória)</source>
        <translation>company (required)</translation>
    </message>
    <message>
        <source>CHAVE</source>
        <translation>KEY</translation>
    </message>
    <message>
        <source>DATA</source>
        <translation>DATE</translation>
    </message>
    <message>
        <source>data inicial, dd/mm/aaaa ou aaaa-mm-dd (obrigatória)</source>
        <translation>start date, dd/mm/yyyy or yyyy-mm-dd (required)</translation>
    </message>
    <message>
        <source>data final, dd/mm/aaaa ou aaaa-mm-dd (obrigatória)</source>
        <translation>end date, dd/mm/yyyy or yyyy-mm-dd (required)</translation>
    </message>
    <message>
        <source>origem do movimento: 0 = todas (padrão)</source>
        <translation>origin of the movement: 0 = all (default)</translation>
    </message>
    <message>
        <source>Execução e saída</source>
        <translation>Run and output</translation>
    </message>
    <message>
        <source>simula sem gravar nada (o banco fica como estava)</source>
        <translation>simulates without saving anything (the database stays as it was)</translation>
    </message>
    <message>
        <source>ARQ</source>
        <translation>FILE</translation>
    </message>
    <message>
        <source>grava as inconsistências no relatório em PDF</source>
        <translation>writes the inconsistencies to the PDF report</translation>
    </message>
    <message>
        <source>grava as inconsistências em CSV (UTF-8, separador &quot;;&quot;)</source>
        <translation>writes the inconsistencies as CSV (UTF-8, separator &quot;;&quot;)</translation>
    </message>
    <message>
        <source>lista os N últimos processamentos e simulações</source>
        <translation>lists the last N postings and simulations</translation>
    </message>
    <message>
        <source>TEXTO</source>
        <translation>TEXT</translation>
    </message>
    <message>
        <source>conexão (texto de conexão ou URI do PostgreSQL); sem ela, valem
as configurações de implantação (TARVO_SETTINGS, TARVO_DB_*) e
as variáveis PG*</source>
        <translation>connection (PostgreSQL connection string or URI); without it, the
deployment settings (TARVO_SETTINGS, TARVO_DB_*) and the PG*
variables apply</translation>
    </message>
    <message>
        <source>idioma das mensagens: 1 = português, 2 = espanhol, 3 = inglês;
sem ela, vale o LC_ALL, LC_MESSAGES ou LANG do ambiente</source>
        <translation>language of the messages: 1 = Portuguese, 2 = Spanish, 3 = English;
without it, LC_ALL, LC_MESSAGES or LANG of the environment applies</translation>
    </message>
    <message>
        <source>mostra esta ajuda</source>
        <translation>shows this help</translation>
    </message>
    <message>
        <source>Opção desconhecida: &quot;%1&quot;. Use --help para ver as opções.</source>
        <translation>Unknown option: &quot;%1&quot;. Use --help to see the options.</translation>
    </message>
    <message>
        <source>Falta o valor de %1.</source>
        <translation>%1 needs a value.</translation>
    </message>
    <message>
        <source>%1 não recebe valor.</source>
        <translation>%1 takes no value.</translation>
    </message>
    <message>
        <source>Valor inválido para %1: &quot;%2&quot; (use um número inteiro).</source>
        <translation>Invalid value for %1: &quot;%2&quot; (use a whole number).</translation>
    </message>
    <message>
        <source>Valor fora do intervalo para %1: %2 (de %3 a %4).</source>
        <translation>Value out of range for %1: %2 (from %3 to %4).</translation>
    </message>
    <message>
        <source>Data inválida para %1: &quot;%2&quot; (use dd/mm/aaaa ou aaaa-mm-dd).</source>
        <translation>Invalid date for %1: &quot;%2&quot; (use dd/mm/yyyy or yyyy-mm-dd).</translation>
    </message>
    <message>
        <source>Falta o nome do arquivo de %1.</source>
        <translation>%1 needs a file name.</translation>
    </message>
    <message>
        <source>%1 foi informada mais de uma vez.</source>
        <translation>%1 was given more than once.</translation>
    </message>
    <message>
        <source>--history não se combina com as opções de processamento.</source>
        <translation>--history does not go with the posting options.</translation>
    </message>
    <message>
        <source>Informe a empresa (--company).</source>
        <translation>Give the company (--company).</translation>
    </message>
    <message>
        <source>Informe o período (--from e --to).</source>
        <translation>Give the period (--from and --to).</translation>
    </message>
    <message>
        <source>--findings-pdf e --findings-csv não podem ser o mesmo arquivo.</source>
        <translation>--findings-pdf and --findings-csv cannot be the same file.</translation>
    </message>
    <message>
        <source>Exemplo (o mês anterior; num crontab, escreva \% no lugar de %):
</source>
        <translation>Example (the previous month; in a crontab, write \% instead of %):
</translation>
    </message>
    <message>
        <source>Use tarvo-post --help para ver as opções.</source>
        <translation>Use tarvo-post --help to see the options.</translation>
    </message>
    <message>
        <source>--simulate e --refuse-unbalanced não se combinam.</source>
        <translation>--simulate and --refuse-unbalanced do not go together.</translation>
    </message>
    <message>
        <source>--preview-csv só se usa com --simulate ou --refuse-unbalanced.</source>
        <translation>--preview-csv is only used with --simulate or --refuse-unbalanced.</translation>
    </message>
    <message>
        <source>--preview-csv não pode ser o mesmo arquivo das inconsistências.</source>
        <translation>--preview-csv cannot be the same file as the inconsistencies.</translation>
    </message>
    <message>
        <source>filial: 0 = todas, 1 = matriz, outra = chave da filial; sem ela, a
que a janela preseleciona (a da própria empresa, se coligada; senão todas)</source>
        <translation>branch: 0 = all, 1 = head office, other = the branch&apos;s key; without it,
the one the window preselects (the company&apos;s own, if associated; else all)</translation>
    </message>
    <message>
        <source>imprime na saída padrão um resumo de uma linha em JSON (com a
prévia do movimento, quando houve simulação); com --history, a
lista dos processamentos, um array JSON numa linha só</source>
        <translation>prints a one-line JSON summary on standard output (with the
movement preview, when there was a simulation); with --history,
the list of runs, one JSON array on a single line</translation>
    </message>
    <message>
        <source>mostra a versão do comando, da biblioteca, do Qt e da libpq</source>
        <translation>shows the version of the command, the library, Qt and libpq</translation>
    </message>
    <message>
        <source>processa e só grava se nenhum lançamento gerado ficar
desbalanceado (senão sai com 3 e nada é gravado)</source>
        <translation>posts and commits only if no generated entry is left
unbalanced (otherwise exits with 3 and nothing is saved)</translation>
    </message>
    <message>
        <source>grava a prévia do movimento (totais por conta) em CSV; só com
--simulate ou --refuse-unbalanced (o que foi gravado)</source>
        <translation>writes the movement preview (totals per account) as CSV; only with
--simulate or --refuse-unbalanced (what was posted)</translation>
    </message>
    <message>
        <source>Códigos de saída:
  0  processado (ou simulado); inconsistências da geração vão no resumo
  1  falha: erro do banco de dados, sem conexão, ou faltam as fontes do relatório
     (a mensagem vai para a saída de erros); ou um arquivo de inconsistências não
     foi gravado (o resumo diz o resultado do processamento)
  2  recusado: argumentos inválidos, um arquivo de destino que não é um arquivo
     comum, ou outra sessão processa a mesma empresa em período sobreposto (nada
     foi executado)
  3  interrompido por inconsistências da estrutura do plano de contas ou por
     encerramento do exercício (nada foi gerado); com --refuse-unbalanced, também
     quando a geração deixou lançamentos desbalanceados (nada foi gravado)
  129, 130, 143  cancelado por SIGHUP, SIGINT (Ctrl+C) ou SIGTERM (128 + o número do
     sinal): a instrução em andamento foi cancelada no servidor e nada foi
     contabilizado; se a gravação já tinha terminado, o resultado é o processado.
     Um segundo sinal durante o cancelamento encerra o programa na hora.
</source>
        <translation>Exit codes:
  0  posted (or simulated); inconsistencies of the generation go in the summary
  1  failure: a database error, no connection, or the report&apos;s fonts are missing
     (the message goes to standard error); or a findings file was not written
     (the summary tells the outcome of the posting)
  2  refused: invalid arguments, a target that is not a regular file, or another
     session posts the same company in an overlapping period (nothing was
     run)
  3  stopped by inconsistencies of the chart of accounts&apos; structure or by the
     closing of the fiscal year (nothing was generated); with --refuse-unbalanced,
     also when the generation left unbalanced entries (nothing was saved)
  129, 130, 143  cancelled by SIGHUP, SIGINT (Ctrl+C) or SIGTERM (128 + the signal&apos;s
     number): the running statement was cancelled on the server and nothing was
     posted; if the saving had already ended, the outcome is the posted one.
     A second signal during the cancellation ends the program at once.
</translation>
    </message>
    <message>
        <source>Desfazer um processamento</source>
        <translation>Undoing a posting run</translation>
    </message>
    <message>
        <source>remove os lançamentos do processamento ID (veja --history); com
--simulate, mostra o que seria removido e não remove nada</source>
        <translation>removes the journal entries of posting run ID (see --history); with
--simulate, shows what would be removed and removes nothing</translation>
    </message>
    <message>
        <source>o motivo do desfazimento (obrigatório com --undo sem --simulate;
pelo menos 10 caracteres e duas palavras)</source>
        <translation>the reason for the undo (required with --undo without --simulate;
at least 10 characters and two words)</translation>
    </message>
    <message>
        <source>--undo não se combina com %1: a seleção é a do processamento desfeito.</source>
        <translation>--undo does not combine with %1: the selection is the one of the run undone.</translation>
    </message>
    <message>
        <source>--reason só se usa com --undo.</source>
        <translation>--reason is used only with --undo.</translation>
    </message>
    <message>
        <source> Use --reason TEXTO.</source>
        <translation> Use --reason TEXT.</translation>
    </message>
    <message>
        <source>Uso: tarvo-post --company CÓDIGO --from DATA --to DATA [opções]
     tarvo-post --history N [--json] [--conninfo TEXTO]
     tarvo-post --undo ID (--reason TEXTO | --simulate) [--json] [--conninfo TEXTO]

Processa a contabilização do movimento (como &quot;Processar Contabilização&quot; do ERP):
verificação da estrutura do plano de contas, verificação de encerramento do exercício,
geração dos lançamentos contábeis e gravação. Com --simulate, apenas simula: mostra as
inconsistências e desfaz tudo.
</source>
        <translation>Usage: tarvo-post --company CODE --from DATE --to DATE [options]
       tarvo-post --history N [--json] [--conninfo TEXT]
       tarvo-post --undo ID (--reason TEXT | --simulate) [--json] [--conninfo TEXT]

Posts the accounting movement (as &quot;Process Postings&quot; of the ERP does): checks the
structure of the chart of accounts and the closing of the fiscal year, generates the
journal entries and saves them. With --simulate, only simulates: shows the
inconsistencies and undoes everything.
</translation>
    </message>
    <message>
        <source>  Com --undo: 0 desfeito (ou simulado); 2 recusado: o processamento não existe, não é
     um processamento gravado, já foi desfeito, ou outra sessão processa o período;
     3 interrompido: encerramento do exercício no período, um processamento posterior
     sobrepõe a seleção, ou os lançamentos mudaram desde o processamento. Em todos,
     e num cancelamento, nenhum lançamento foi removido.
</source>
        <translation>  With --undo: 0 undone (or simulated); 2 refused: the run does not exist, is not a
     committed posting, was undone already, or another session posts the period;
     3 stopped: a fiscal-year closing in the period, a later posting overlaps the
     selection, or the entries changed since the run. In all of them, and on a
     cancel, no entry was removed.
</translation>
    </message>
    <message>
        <source>processa e só grava se a pré-validação ECD não encontrar
erros no movimento gerado (senão sai com 3 e nada é gravado)</source>
        <translation>posts and commits only if the ECD pre-validation finds no
errors in the generated movement (otherwise exits 3, nothing committed)</translation>
    </message>
    <message>
        <source>mostra o andamento na saída de erros também quando ela não é um
terminal (sem ela, o andamento só aparece num terminal)</source>
        <translation>shows the progress on standard error also when it is not a
terminal (without it, the progress shows on a terminal only)</translation>
    </message>
    <message>
        <source>não imprime nada além dos erros (e da linha de --json, se pedida)</source>
        <translation>prints nothing but the errors (and the --json line, if asked for)</translation>
    </message>
    <message>
        <source>Data fora do intervalo para %1: &quot;%2&quot; (até %3).</source>
        <translation>Date out of range for %1: &quot;%2&quot; (up to %3).</translation>
    </message>
    <message>
        <source>--quiet e --progress não se combinam.</source>
        <translation>--quiet and --progress do not go together.</translation>
    </message>
    <message>
        <source>--simulate e --refuse-ecd-errors não se combinam.</source>
        <translation>--simulate and --refuse-ecd-errors cannot be combined.</translation>
    </message>
    <message>
        <source>conexão por ODBC (texto de conexão ODBC: DSN=... ou
Driver={...};...), em vez de --conninfo</source>
        <translation>connection through ODBC (an ODBC connection string: DSN=... or
Driver={...};...), instead of --conninfo</translation>
    </message>
    <message>
        <source>--conninfo e --odbc não se combinam: a conexão é uma só.</source>
        <translation>--conninfo and --odbc do not combine: there is one connection.</translation>
    </message>
</context>
<context>
    <name>PostRun</name>
    <message>
        <source>Lendo a prévia do movimento gravado...</source>
        <translation>Reading the preview of the posted movement...</translation>
    </message>
    <message>
        <source>Simulando a contabilização de %1...</source>
        <translation>Simulating the posting of %1...</translation>
    </message>
    <message>
        <source>Processando a contabilização de %1 (gravada só se nenhum lançamento ficar desbalanceado)...</source>
        <translation>Posting %1 (committed only if no journal entry is unbalanced)...</translation>
    </message>
    <message>
        <source>Processando a contabilização de %1...</source>
        <translation>Posting %1...</translation>
    </message>
    <message>
        <source>A prévia do movimento não foi gravada em %1: nada foi processado.</source>
        <translation>The movement preview was not written to %1: nothing was posted.</translation>
    </message>
    <message>
        <source>Processando a contabilização de %1 (gravada só se a pré-validação ECD não encontrar erros)...</source>
        <translation>Posting %1 (committed only if the ECD pre-validation finds no errors)...</translation>
    </message>
</context>
<context>
    <name>PostSummary</name>
    <message>
        <source>Prévia do movimento: débito %1, crédito %2, %3 conta(s), %4 lançamento(s) desbalanceado(s)</source>
        <translation>Movement preview: debit %1, credit %2, %3 account(s), %4 unbalanced entry(ies)</translation>
    </message>
    <message>
        <source>Resultado: %1%2</source>
        <translation>Outcome: %1%2</translation>
    </message>
    <message>
        <source>, %1 inconsistência(s)</source>
        <translation>, %1 inconsistency(ies)</translation>
    </message>
    <message>
        <source>, %1 lançamento(s)</source>
        <translation>, %1 journal entry(ies)</translation>
    </message>
    <message>
        <source>, %1 linha(s) de lançamento</source>
        <translation>, %1 entry line(s)</translation>
    </message>
</context>
<context>
    <name>PostUndo</name>
    <message>
        <source>Simulando o desfazimento do processamento %1...</source>
        <translation>Simulating the undo of posting run %1...</translation>
    </message>
    <message>
        <source>Desfazendo o processamento %1...</source>
        <translation>Undoing posting run %1...</translation>
    </message>
</context>
<context>
    <name>PostingOutcomeTable</name>
    <message>
        <source>processado</source>
        <translation>posted</translation>
    </message>
    <message>
        <source>simulado</source>
        <translation>simulated</translation>
    </message>
    <message>
        <source>interrompido por inconsistências</source>
        <translation>stopped by inconsistencies</translation>
    </message>
    <message>
        <source>cancelado</source>
        <translation>cancelled</translation>
    </message>
    <message>
        <source>recusado</source>
        <translation>refused</translation>
    </message>
    <message>
        <source>não processado: lançamentos desbalanceados na prévia</source>
        <translation>not posted: unbalanced entries in the preview</translation>
    </message>
    <message>
        <source>falhou</source>
        <translation>failed</translation>
    </message>
    <message>
        <source>em andamento</source>
        <translation>running</translation>
    </message>
    <message>
        <source>interrompido (sessão encerrada)</source>
        <translation>interrupted (session ended)</translation>
    </message>
    <message>
        <source>A prévia do movimento tem %1 lançamento(s) desbalanceado(s); nada foi processado.</source>
        <translation>The movement preview has %1 unbalanced entry(ies); nothing was posted.</translation>
    </message>
    <message>
        <source>desfeito</source>
        <translation>undone</translation>
    </message>
    <message>
        <source>recusado: processamento inexistente</source>
        <translation>refused: no such run</translation>
    </message>
    <message>
        <source>recusado: não é um processamento gravado</source>
        <translation>refused: not a committed posting</translation>
    </message>
    <message>
        <source>recusado: já desfeito</source>
        <translation>refused: already undone</translation>
    </message>
    <message>
        <source>interrompido: encerramento do exercício no período</source>
        <translation>stopped: a fiscal-year closing in the period</translation>
    </message>
    <message>
        <source>interrompido: processamento posterior sobreposto</source>
        <translation>stopped: a later posting overlaps</translation>
    </message>
    <message>
        <source>interrompido: lançamentos alterados desde o processamento</source>
        <translation>stopped: entries changed since the run</translation>
    </message>
    <message>
        <source>não processado: erros na pré-validação ECD</source>
        <translation>not posted: errors in the ECD pre-validation</translation>
    </message>
</context>
<context>
    <name>PostingPeriod</name>
    <message>
        <source>Período inicial e/ou final inválido !</source>
        <translation>Invalid start and/or end of the period!</translation>
    </message>
    <message>
        <source>Período inicial não pode ser maior que o final !</source>
        <translation>The start of the period cannot be after its end!</translation>
    </message>
</context>
<context>
    <name>PostingPipeline</name>
    <message>
        <source>Algumas informações não foram geradas devido a existência de inconsitências, deseja visualizá-las ?</source>
        <translation>Some information was not generated because of inconsistencies. Do you want to see them?</translation>
    </message>
    <message>
        <source>Confirma o Processamento do Movimento Contábil ?</source>
        <translation>Confirm the Posting of the Accounting Movement?</translation>
    </message>
    <message>
        <source>Processamento concluído !</source>
        <translation>Posting completed!</translation>
    </message>
    <message>
        <source>É necessário informar a Filial!</source>
        <translation>The Branch must be given!</translation>
    </message>
    <message>
        <source>Processamento cancelado pelo usuário. Nada foi contabilizado.</source>
        <translation>Posting cancelled by the user. Nothing was posted.</translation>
    </message>
    <message>
        <source>Verificando a estrutura do plano de contas...</source>
        <translation>Checking the structure of the chart of accounts...</translation>
    </message>
    <message>
        <source>Contando as inconsistências...</source>
        <translation>Counting the inconsistencies...</translation>
    </message>
    <message>
        <source>Verificando o encerramento do exercício...</source>
        <translation>Checking the closing of the fiscal year...</translation>
    </message>
    <message>
        <source>Limpando as inconsistências anteriores...</source>
        <translation>Clearing the previous inconsistencies...</translation>
    </message>
    <message>
        <source>Gerando o movimento contábil...</source>
        <translation>Generating the accounting movement...</translation>
    </message>
    <message>
        <source>Totalizando o movimento contábil gravado...</source>
        <translation>Totalling the saved accounting movement...</translation>
    </message>
    <message>
        <source>Conferindo o balanceamento dos lançamentos...</source>
        <translation>Checking that the journal entries balance...</translation>
    </message>
    <message>
        <source> a </source>
        <translation> to </translation>
    </message>
    <message>
        <source>Existe um processamento de encerramento do exercício %1 nesse período que impede de processar a contabilidade, e não foi possível registrar a inconsistência. É necessário cancelá-lo para prosseguir com a operação.</source>
        <translation>A closing of the fiscal year %1 in this period prevents the posting, and the inconsistency could not be recorded. It must be cancelled before the operation can go on.</translation>
    </message>
    <message>
        <source>A estrutura do plano de contas continua inválida (%1 inconsistência(s)); nada foi gerado.</source>
        <translation>The structure of the chart of accounts is still invalid (%1 inconsistency(ies)); nothing was generated.</translation>
    </message>
    <message>
        <source>Existe um encerramento do exercício %1 no período; nada foi gerado.%2</source>
        <translation>The fiscal year %1 is closed within the period; nothing was generated.%2</translation>
    </message>
    <message>
        <source> A inconsistência não pôde ser registrada.</source>
        <translation> The inconsistency could not be recorded.</translation>
    </message>
    <message>
        <source>Uma contabilização deste período não geraria este movimento: a estrutura do plano de contas continua inválida depois de validada.</source>
        <translation>A posting of this period would not generate this movement: the chart of accounts structure is still invalid after validation.</translation>
    </message>
    <message>
        <source>Uma contabilização deste período não geraria este movimento: existe um encerramento do exercício %1 no período.</source>
        <translation>A posting of this period would not generate this movement: there is a closing of fiscal year %1 in the period.</translation>
    </message>
    <message>
        <source>não processado: lançamentos desbalanceados</source>
        <translation>not posted: unbalanced journal entries</translation>
    </message>
    <message>
        <source>Simulação cancelada pelo sinal %1. Nada foi gravado.</source>
        <translation>Simulation cancelled by signal %1. Nothing was saved.</translation>
    </message>
    <message>
        <source>Processamento cancelado pelo sinal %1. Nada foi contabilizado.</source>
        <translation>Posting cancelled by signal %1. Nothing was posted.</translation>
    </message>
    <message>
        <source>tempo limite do servidor esgotado (statement_timeout): o servidor interrompeu a instrução</source>
        <translation>the server&apos;s time limit ran out (statement_timeout): the server stopped the statement</translation>
    </message>
    <message>
        <source>a instrução foi cancelada no servidor, não por este programa (por um administrador ou pelo tempo limite do servidor)</source>
        <translation>the statement was cancelled on the server, not by this program (by an administrator or by the server&apos;s time limit)</translation>
    </message>
    <message>
        <source>simulação cancelada pelo usuário; nada foi gravado</source>
        <translation>simulation cancelled by the user; nothing was saved</translation>
    </message>
    <message>
        <source>simulação cancelada pelo sinal %1; nada foi gravado</source>
        <translation>simulation cancelled by signal %1; nothing was saved</translation>
    </message>
    <message>
        <source>cancelado pelo usuário; nada foi contabilizado</source>
        <translation>cancelled by the user; nothing was posted</translation>
    </message>
    <message>
        <source>cancelado pelo sinal %1; nada foi contabilizado</source>
        <translation>cancelled by signal %1; nothing was posted</translation>
    </message>
    <message>
        <source>não processado: erros na pré-validação ECD (%1)</source>
        <translation>not posted: errors in the ECD pre-validation (%1)</translation>
    </message>
</context>
<context>
    <name>PostingPreview</name>
    <message>
        <source>Calculando a prévia do movimento...</source>
        <translation>Calculating the movement preview...</translation>
    </message>
</context>
<context>
    <name>PostingRunHistoryText</name>
    <message>
        <source>a sessão terminou durante a simulação; nada foi gravado</source>
        <translation>the session ended during the simulation; nothing was saved</translation>
    </message>
    <message>
        <source>resultado desconhecido: a sessão terminou durante o processamento; confira os lançamentos do período</source>
        <translation>unknown outcome: the session ended during the posting; check the period&apos;s journal entries</translation>
    </message>
    <message>
        <source>  débito %1 crédito %2 desbalanceados %3</source>
        <translation>  debit %1 credit %2 unbalanced %3</translation>
    </message>
    <message>
        <source>simulação</source>
        <translation>simulation</translation>
    </message>
    <message>
        <source>processamento</source>
        <translation>posting</translation>
    </message>
    <message>
        <source>Nenhum processamento registrado.</source>
        <translation>No posting recorded.</translation>
    </message>
    <message>
        <source>resultado desconhecido: a sessão terminou durante o desfazimento; confira os lançamentos do período</source>
        <translation>outcome unknown: the session ended during the undo; check the period&apos;s journal entries</translation>
    </message>
    <message>
        <source>desfeito em %1 por %2 (desfazimento %3)</source>
        <translation>undone on %1 by %2 (undo %3)</translation>
    </message>
    <message>
        <source>desfaz o processamento %1</source>
        <translation>undoes run %1</translation>
    </message>
    <message>
        <source>motivo: %1</source>
        <translation>reason: %1</translation>
    </message>
    <message>
        <source>desfazimento</source>
        <translation>undo</translation>
    </message>
    <message>
        <source>%1  %2  %3  %4@%5  empresa %6 filial %7 origem %8  %9 a %10  %11  linhas de lançamento %12  inconsistências %13  banco %14, total %15%16</source>
        <translation>%1  %2  %3  %4@%5  company %6 branch %7 origin %8  %9 to %10  %11  entry lines %12  inconsistencies %13  database %14, total %15%16</translation>
    </message>
</context>
<context>
    <name>PostingSelectionService</name>
    <message>
        <source>A empresa %1 não existe ou não está entre as empresas permitidas.</source>
        <translation>Company %1 does not exist or is not among the companies allowed.</translation>
    </message>
    <message>
        <source>A empresa %1 é coligada: só pode ser processada pela sua própria filial, %2 = %3.</source>
        <translation>Company %1 is an associated company: it can only be processed for its own branch, %2 = %3.</translation>
    </message>
    <message>
        <source>Filial %1 inválida para a empresa %2. Filiais: %3.</source>
        <translation>Branch %1 is not valid for company %2. Branches: %3.</translation>
    </message>
    <message>
        <source>Origem %1 inválida. Origens: %2.</source>
        <translation>Origin %1 is not valid. Origins: %2.</translation>
    </message>
</context>
<context>
    <name>PostingUndo</name>
    <message>
        <source>Verificando o encerramento do exercício...</source>
        <translation>Checking the closing of the fiscal year...</translation>
    </message>
    <message>
        <source>Procurando processamentos posteriores...</source>
        <translation>Looking for later postings...</translation>
    </message>
    <message>
        <source>Conferindo os lançamentos do processamento...</source>
        <translation>Checking the run&apos;s journal entries...</translation>
    </message>
    <message>
        <source>Removendo os lançamentos do processamento...</source>
        <translation>Removing the run&apos;s journal entries...</translation>
    </message>
    <message>
        <source>Conferindo a remoção...</source>
        <translation>Checking the removal...</translation>
    </message>
    <message>
        <source>Desfazimento cancelado pelo usuário. Nenhum lançamento foi removido.</source>
        <translation>Undo cancelled by the user. No journal entry was removed.</translation>
    </message>
    <message>
        <source>Informe o motivo do desfazimento, em poucas palavras (pelo menos %1 caracteres e duas palavras).</source>
        <translation>Give the reason for the undo in a few words (at least %1 characters and two words).</translation>
    </message>
    <message>
        <source>O processamento %1 não existe.</source>
        <translation>Posting run %1 does not exist.</translation>
    </message>
    <message>
        <source>uma simulação</source>
        <translation>a simulation</translation>
    </message>
    <message>
        <source>um desfazimento</source>
        <translation>an undo</translation>
    </message>
    <message>
        <source>um processamento</source>
        <translation>a posting</translation>
    </message>
    <message>
        <source>O processamento %1 não pode ser desfeito: é %2 com resultado &quot;%3&quot;, não um processamento gravado.</source>
        <translation>Run %1 cannot be undone: it is %2 with outcome &quot;%3&quot;, not a committed posting.</translation>
    </message>
    <message>
        <source>O processamento %1 já foi desfeito em %2 por %3 (desfazimento %4).</source>
        <translation>Run %1 was undone already on %2 by %3 (undo %4).</translation>
    </message>
    <message>
        <source>Existe um encerramento do exercício %1 no período do processamento %2; nada foi removido.</source>
        <translation>A closing of fiscal year %1 falls in the period of run %2; nothing was removed.</translation>
    </message>
    <message>
        <source>O processamento %1, de %2 a %3, iniciado em %4 por %5, é posterior e sobrepõe a seleção do processamento %6: desfazê-lo removeria também os lançamentos do %1. Desfaça primeiro o processamento %1; nada foi removido.</source>
        <translation>Run %1, from %2 to %3, started on %4 by %5, is later and overlaps the selection of run %6: undoing it would also remove the entries of %1. Undo run %1 first; nothing was removed.</translation>
    </message>
    <message>
        <source>O processamento %1 não registrou os totais dos seus lançamentos: não há como conferir o que seria removido; nada foi removido.</source>
        <translation>Run %1 did not record the totals of its entries: what would be removed cannot be checked; nothing was removed.</translation>
    </message>
    <message>
        <source>partidas: %1 agora, %2 registradas</source>
        <translation>entry lines: %1 now, %2 recorded</translation>
    </message>
    <message>
        <source>débito: %1 agora, %2 registrado</source>
        <translation>debit: %1 now, %2 recorded</translation>
    </message>
    <message>
        <source>crédito: %1 agora, %2 registrado</source>
        <translation>credit: %1 now, %2 recorded</translation>
    </message>
    <message>
        <source>desbalanceados: %1 agora, %2 registrados</source>
        <translation>unbalanced: %1 now, %2 recorded</translation>
    </message>
    <message>
        <source>Os lançamentos da seleção do processamento %1 não conferem com o que ele registrou (%2): foram processados de novo ou alterados depois dele; nada foi removido.</source>
        <translation>The entries of the selection of run %1 do not match what it recorded (%2): they were posted again or edited since; nothing was removed.</translation>
    </message>
    <message>
        <source>A remoção deixou %1 partida(s) da seleção do processamento %2; nada foi removido.</source>
        <translation>The removal left %1 entry line(s) of the selection of run %2; nothing was removed.</translation>
    </message>
    <message>
        <source>Processamento %1 desfeito: %2 partida(s) removida(s).</source>
        <translation>Run %1 undone: %2 entry line(s) removed.</translation>
    </message>
</context>
<context>
    <name>PreviewReport</name>
    <message>
        <source>Prévia do Movimento Contábil</source>
        <translation>Accounting Movement Preview</translation>
    </message>
    <message>
        <source>Total do movimento</source>
        <translation>Movement total</translation>
    </message>
    <message>
        <source>Partidas: %1</source>
        <translation>Lines: %1</translation>
    </message>
    <message>
        <source>Lançamentos desbalanceados: %1</source>
        <translation>Unbalanced entries: %1</translation>
    </message>
    <message>
        <source>relatório da prévia do movimento</source>
        <translation>movement preview report</translation>
    </message>
    <message>
        <source>Pré-validação ECD</source>
        <translation>ECD pre-validation</translation>
    </message>
    <message>
        <source>Lançamentos: %1</source>
        <translation>Journal entries: %1</translation>
    </message>
</context>
<context>
    <name>QtDialogs</name>
    <message>
        <source>Informação</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Aviso</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Erro</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Sim</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Não</source>
        <translation>No</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>SearchPredicate</name>
    <message>
        <source>Iniciado</source>
        <translation>Starts with</translation>
    </message>
    <message>
        <source>Finalizado</source>
        <translation>Ends with</translation>
    </message>
    <message>
        <source>Contendo</source>
        <translation>Contains</translation>
    </message>
</context>
<context>
    <name>TargetFile</name>
    <message>
        <source>Nenhum arquivo foi informado.</source>
        <translation>No file was given.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; é uma pasta, não um arquivo.</source>
        <translation>&quot;%1&quot; is a folder, not a file.</translation>
    </message>
    <message>
        <source>Não é possível gravar &quot;%1&quot;: já existe e não é um arquivo comum (é um dispositivo, uma fila ou um soquete).</source>
        <translation>Cannot write &quot;%1&quot;: it exists and is not a regular file (it is a device, a fifo or a socket).</translation>
    </message>
    <message>
        <source>Não é possível gravar &quot;%1&quot;: a pasta não existe ou não permite gravação.</source>
        <translation>Cannot write &quot;%1&quot;: the folder does not exist or cannot be written to.</translation>
    </message>
    <message>
        <source>Não foi possível gravar o arquivo &quot;%1&quot;: %2</source>
        <translation>Could not write the file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>Não é possível gravar &quot;%1&quot;: é um link simbólico de outro usuário numa pasta que todos podem alterar.</source>
        <translation>Cannot write &quot;%1&quot;: it is another user&apos;s symbolic link in a folder everyone can change.</translation>
    </message>
</context>
<context>
    <name>TerminalFindingsViewer</name>
    <message>
        <source>Inconsistências gravadas em CSV: %1</source>
        <translation>Inconsistencies written as CSV: %1</translation>
    </message>
    <message>
        <source>Relatório de inconsistências gravado em PDF: %1</source>
        <translation>Inconsistency report written as PDF: %1</translation>
    </message>
    <message>
        <source>%1 inconsistência(s) encontrada(s).</source>
        <translation>%1 inconsistency(ies) found.</translation>
    </message>
</context>
<context>
    <name>TerminalPostingHost</name>
    <message>
        <source> Sim</source>
        <translation> Yes</translation>
    </message>
    <message>
        <source>Validando a estrutura do plano de contas...</source>
        <translation>Validating the structure of the chart of accounts...</translation>
    </message>
</context>
<context>
    <name>TerminationSignals</name>
    <message>
        <source>tarvo-post: segundo sinal recebido: encerrando imediatamente.
</source>
        <translation>tarvo-post: second signal received: ending at once.
</translation>
    </message>
    <message>
        <source>sinal %1</source>
        <translation>signal %1</translation>
    </message>
    <message>
        <source>%1 recebido: cancelando o processamento (um segundo sinal encerra imediatamente)...</source>
        <translation>%1 received: cancelling the posting (a second signal ends at once)...</translation>
    </message>
</context>
<context>
    <name>U_TARVO</name>
    <message>
        <source>&lt;Todas&gt;</source>
        <translation>&lt;All&gt;</translation>
    </message>
</context>
<context>
    <name>tarvo::DBLookupComboBox</name>
    <message>
        <source>&lt;Todas&gt;</source>
        <translation>&lt;All&gt;</translation>
    </message>
    <message>
        <source>&lt;Matriz&gt;</source>
        <translation>&lt;Head office&gt;</translation>
    </message>
</context>
<context>
    <name>tarvo::GroupingGrid</name>
    <message>
        <source>Arraste o cabeçalho de uma coluna para cá para agrupar por ela</source>
        <translation>Drag a column header here to group by that column</translation>
    </message>
    <message>
        <source>Desagrupar</source>
        <translation>Ungroup</translation>
    </message>
    <message>
        <source>Desfazer o agrupamento</source>
        <translation>Undo the grouping</translation>
    </message>
    <message>
        <source>Ordenar crescente</source>
        <translation>Sort ascending</translation>
    </message>
    <message>
        <source>Ordenar decrescente</source>
        <translation>Sort descending</translation>
    </message>
    <message>
        <source>Remover ordenação</source>
        <translation>Remove sorting</translation>
    </message>
    <message>
        <source>Agrupar por esta coluna</source>
        <translation>Group by this column</translation>
    </message>
    <message>
        <source>Agrupado por: %1</source>
        <translation>Grouped by: %1</translation>
    </message>
    <message>
        <source>Filtrar</source>
        <translation>Filter</translation>
    </message>
</context>
<context>
    <name>tarvo::StatementProgressDialog</name>
    <message>
        <source>Aguarde</source>
        <translation>Please wait</translation>
    </message>
    <message>
        <source>&amp;Cancelar</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>Tempo decorrido: %1</source>
        <translation>Time elapsed: %1</translation>
    </message>
    <message>
        <source>Cancelando... aguarde a confirmação do servidor.</source>
        <translation>Cancelling... waiting for the server to confirm.</translation>
    </message>
</context>
<context>
    <name>tarvo::TF_Erro</name>
    <message>
        <source>Mensagem</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Copiar informações técnicas</source>
        <translation>Copy technical information</translation>
    </message>
    <message>
        <source>Fechar</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>O servidor de banco de dados não pôde ser acessado.</source>
        <translation>The database server could not be reached.</translation>
    </message>
    <message>
        <source>O servidor de banco de dados não informou a mensagem deste erro.</source>
        <translation>The database server gave no message for this error.</translation>
    </message>
    <message>
        <source>
Use &quot;Copiar informações técnicas&quot; e envie as informações ao suporte.</source>
        <translation>
Use &quot;Copy technical information&quot; and send it to support.</translation>
    </message>
    <message>
        <source>****** Mensagem Exibida ******</source>
        <translation>****** Message Shown ******</translation>
    </message>
    <message>
        <source>****** Mensagem Técnica ******</source>
        <translation>****** Technical Message ******</translation>
    </message>
</context>
<context>
    <name>tarvo::TF_Global_Form5</name>
    <message>
        <source>&lt;Inserir um Título&gt;</source>
        <translation>&lt;Insert a Title&gt;</translation>
    </message>
</context>
<context>
    <name>tarvo::TF_HistoricoProcessamentos</name>
    <message>
        <source>simulação</source>
        <translation>simulation</translation>
    </message>
    <message>
        <source>desfazimento</source>
        <translation>undo</translation>
    </message>
    <message>
        <source>processamento</source>
        <translation>posting</translation>
    </message>
    <message>
        <source>O desfazimento do processamento %1 removeria %2 partida(s): débito %3, crédito %4.</source>
        <translation>Undoing run %1 would remove %2 entry line(s): debit %3, credit %4.</translation>
    </message>
    <message>
        <source>  e mais %1 conta(s)</source>
        <translation>  and %1 more account(s)</translation>
    </message>
    <message>
        <source>Histórico dos processamentos</source>
        <translation>History of the posting runs</translation>
    </message>
    <message>
        <source>Empresa: %1</source>
        <translation>Company: %1</translation>
    </message>
    <message>
        <source>Nº</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>Tipo</source>
        <translation>Kind</translation>
    </message>
    <message>
        <source>Início</source>
        <translation>Started</translation>
    </message>
    <message>
        <source>Usuário</source>
        <translation>User</translation>
    </message>
    <message>
        <source>Estação</source>
        <translation>Workstation</translation>
    </message>
    <message>
        <source>Período</source>
        <translation>Period</translation>
    </message>
    <message>
        <source>Filial</source>
        <translation>Branch</translation>
    </message>
    <message>
        <source>Origem</source>
        <translation>Origin</translation>
    </message>
    <message>
        <source>Resultado</source>
        <translation>Outcome</translation>
    </message>
    <message>
        <source>Partidas</source>
        <translation>Entry lines</translation>
    </message>
    <message>
        <source>Observação</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>&amp;Desfazer...</source>
        <translation>&amp;Undo...</translation>
    </message>
    <message>
        <source>&amp;Fechar</source>
        <translation>&amp;Close</translation>
    </message>
    <message>
        <source> a </source>
        <translation> to </translation>
    </message>
    <message>
        <source>desfeito em %1 por %2</source>
        <translation>undone on %1 by %2</translation>
    </message>
    <message>
        <source>desfaz o %1: %2</source>
        <translation>undoes %1: %2</translation>
    </message>
    <message>
        <source>Confirma o desfazimento do processamento %1? Serão removidas %2 partida(s) contábeis.</source>
        <translation>Confirm the undo of run %1? %2 entry line(s) will be removed.</translation>
    </message>
</context>
<context>
    <name>tarvo::TF_MotivoDesfazimento</name>
    <message>
        <source>Desfazer o processamento</source>
        <translation>Undo the posting run</translation>
    </message>
    <message>
        <source>Motivo do desfazimento:</source>
        <translation>Reason for the undo:</translation>
    </message>
    <message>
        <source>&amp;Desfazer</source>
        <translation>&amp;Undo</translation>
    </message>
    <message>
        <source>&amp;Cancelar</source>
        <translation>&amp;Cancel</translation>
    </message>
</context>
<context>
    <name>tarvo::TF_PesquisaGlobal</name>
    <message>
        <source>Modo de Pesquisa:</source>
        <translation>Search Mode:</translation>
    </message>
    <message>
        <source>Conteúdo</source>
        <translation>Contents</translation>
    </message>
    <message>
        <source>Considera o conteúdo do campo para executar a pesquisa</source>
        <translation>Searches anywhere in the field</translation>
    </message>
    <message>
        <source>Iniciado por</source>
        <translation>Starts with</translation>
    </message>
    <message>
        <source>Considera o início do campo para executar a pesquisa</source>
        <translation>Searches the beginning of the field</translation>
    </message>
    <message>
        <source>Finalizado por</source>
        <translation>Ends with</translation>
    </message>
    <message>
        <source>Considera o final do campo para executar a pesquisa</source>
        <translation>Searches the end of the field</translation>
    </message>
    <message>
        <source>Erro no filtro!</source>
        <translation>Filter error!</translation>
    </message>
</context>
<context>
    <name>tarvo::TF_PesquisaGlobal5Report</name>
    <message>
        <source>Ativos</source>
        <translation>Active</translation>
    </message>
    <message>
        <source>Inativos</source>
        <translation>Inactive</translation>
    </message>
    <message>
        <source>Selecionar Todos</source>
        <translation>Select All</translation>
    </message>
    <message>
        <source>Desmarcar Todos</source>
        <translation>Clear All</translation>
    </message>
    <message>
        <source>Inverter Seleção</source>
        <translation>Invert Selection</translation>
    </message>
    <message>
        <source>A consulta da pesquisa tem %1 colunas; %2 aceita no máximo %3.</source>
        <translation>The search&apos;s query has %1 columns; %2 takes at most %3.</translation>
    </message>
    <message>
        <source>a seleção múltipla</source>
        <translation>the multiple selection</translation>
    </message>
    <message>
        <source>a seleção simples</source>
        <translation>the single selection</translation>
    </message>
    <message>
        <source>Informe uma das situações, &quot;Ativo&quot; ou &quot;Inativo&quot; !</source>
        <translation>Choose one of the states, &quot;Active&quot; or &quot;Inactive&quot;!</translation>
    </message>
</context>
<context>
    <name>tarvo::TF_ProcessarContabilizacao</name>
    <message>
        <source>Processar Contabilização</source>
        <translation>Process Postings</translation>
    </message>
    <message>
        <source>&amp;Processar</source>
        <translation>&amp;Process</translation>
    </message>
    <message>
        <source>Processar a contabilização</source>
        <translation>Process the postings</translation>
    </message>
    <message>
        <source>&amp;Inconsistências</source>
        <translation>&amp;Inconsistencies</translation>
    </message>
    <message>
        <source>Verificar inconsistências</source>
        <translation>Check inconsistencies</translation>
    </message>
    <message>
        <source>Empresa</source>
        <translation>Company</translation>
    </message>
    <message>
        <source>Período</source>
        <translation>Period</translation>
    </message>
    <message>
        <source>Filial</source>
        <translation>Branch</translation>
    </message>
    <message>
        <source>Origem</source>
        <translation>Origin</translation>
    </message>
    <message>
        <source>&amp;Histórico</source>
        <translation>&amp;History</translation>
    </message>
    <message>
        <source>Processamentos da empresa e desfazimento</source>
        <translation>The company&apos;s posting runs, and undoing one</translation>
    </message>
    <message>
        <source>Escolha a empresa para ver os seus processamentos.</source>
        <translation>Choose the company to see its posting runs.</translation>
    </message>
</context>
<context>
    <name>tarvo::TF_ProcessarContabilizacaoInconsistencia</name>
    <message>
        <source>Total:%1</source>
        <translation>Total:%1</translation>
    </message>
    <message>
        <source>Inconsistências Contábeis</source>
        <translation>Accounting Inconsistencies</translation>
    </message>
    <message>
        <source>&amp;Imprime</source>
        <translation>&amp;Print</translation>
    </message>
    <message>
        <source>Imprimir o relatório</source>
        <translation>Print the report</translation>
    </message>
    <message>
        <source>Exportar para CSV...</source>
        <translation>Export to CSV...</translation>
    </message>
    <message>
        <source> a </source>
        <translation> to </translation>
    </message>
    <message>
        <source>Exportar para CSV - todas as %1 linha(s) da consulta, sem os filtros da grade</source>
        <translation>Export to CSV - all %1 row(s) of the query, without the grid&apos;s filters</translation>
    </message>
    <message>
        <source>Arquivos CSV (*.csv);;Todos os arquivos (*)</source>
        <translation>CSV files (*.csv);;All files (*)</translation>
    </message>
    <message>
        <source>%1 linha(s) exportada(s) para &quot;%2&quot;.</source>
        <translation>%1 row(s) exported to &quot;%2&quot;.</translation>
    </message>
    <message>
        <source>Imprimindo...</source>
        <translation>Printing...</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Impressão</source>
        <translation>Printing</translation>
    </message>
    <message>
        <source>Imprimindo página %1...</source>
        <translation>Printing page %1...</translation>
    </message>
    <message>
        <source>Inconsistências</source>
        <translation>Inconsistencies</translation>
    </message>
    <message>
        <source>Contas:</source>
        <translation>Accounts:</translation>
    </message>
    <message>
        <source>Total do movimento - Débito: %1   Crédito: %2   Saldo: %3   Partidas: %4</source>
        <translation>Movement total - Debit: %1   Credit: %2   Balance: %3   Lines: %4</translation>
    </message>
    <message>
        <source>Lançamentos desbalanceados: %1</source>
        <translation>Unbalanced entries: %1</translation>
    </message>
    <message>
        <source>Prévia do movimento</source>
        <translation>Movement preview</translation>
    </message>
    <message>
        <source>Exportar para CSV - todas as %1 conta(s) da prévia, sem os filtros da grade</source>
        <translation>Export to CSV - all %1 account(s) of the preview, without the grid&apos;s filters</translation>
    </message>
    <message>
        <source>Pré-validação ECD</source>
        <translation>ECD pre-validation</translation>
    </message>
    <message>
        <source>Regra</source>
        <translation>Rule</translation>
    </message>
    <message>
        <source>Severidade</source>
        <translation>Severity</translation>
    </message>
    <message>
        <source>Lançamentos</source>
        <translation>Journal entries</translation>
    </message>
    <message>
        <source>Lançamentos encontrados</source>
        <translation>Journal entries found</translation>
    </message>
</context>
<context>
    <name>tarvo::TF_Single_Form5</name>
    <message>
        <source>&amp;Sair</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>Fechar a tela</source>
        <translation>Close the window</translation>
    </message>
</context>
<context>
    <name>tarvo::TF_ValidacaoEstruturaPlanoContas</name>
    <message>
        <source>Estrutura do Plano de Contas em Validação</source>
        <translation>Chart of Accounts Structure under Validation</translation>
    </message>
    <message>
        <source>Iniciando o Processo de Validação da Estrutura do Plano de Contas</source>
        <translation>Starting the Chart of Accounts Structure Validation</translation>
    </message>
    <message>
        <source>Interrompendo a Validação da Estrutura do Plano de Contas...</source>
        <translation>Stopping the Chart of Accounts Structure Validation...</translation>
    </message>
    <message>
        <source>Validação da Estrutura do Plano de Contas</source>
        <translation>Chart of Accounts Structure Validation</translation>
    </message>
    <message>
        <source>Raiz %1 validada: %2 de %3 contas...</source>
        <translation>Root %1 validated: %2 of %3 accounts...</translation>
    </message>
</context>
<context>
    <name>tarvo::TPesquisaGlobalBase</name>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Find</translation>
    </message>
    <message>
        <source>Pesquisa </source>
        <translation>Search </translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancela</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>&amp;Pesquisar</source>
        <translation>&amp;Search</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancela</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>&amp;Maiúsculas</source>
        <translation>&amp;Upper case</translation>
    </message>
    <message>
        <source>Mi&amp;núsculas</source>
        <translation>&amp;Lower case</translation>
    </message>
    <message>
        <source>&amp;Idêntico</source>
        <translation>&amp;Exact</translation>
    </message>
    <message>
        <source>Localiza um registro</source>
        <translation>Finds a record</translation>
    </message>
    <message>
        <source>Localizar</source>
        <translation>Find</translation>
    </message>
</context>
</TS>
