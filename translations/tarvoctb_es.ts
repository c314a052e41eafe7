<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es" sourcelanguage="pt_BR">
<context>
    <name>BandedReport</name>
    <message>
        <source>Empresa:</source>
        <translation>Empresa:</translation>
    </message>
    <message>
        <source>Período:</source>
        <translation>Período:</translation>
    </message>
    <message>
        <source>Emissão:</source>
        <translation>Emisión:</translation>
    </message>
    <message>
        <source>Pag.:</source>
        <translation>Pág.:</translation>
    </message>
    <message>
        <source>Não foi possível iniciar a impressão.</source>
        <translation>No fue posible iniciar la impresión.</translation>
    </message>
    <message>
        <source>Não é possível gerar o %1: a fonte &quot;Arial&quot; e a sua substituta &quot;%2&quot; não estão instaladas, e sem elas o texto sairia como caixas ou com outras medidas. Instale o pacote fonts-liberation (apt-get install fonts-liberation).</source>
        <translation>No es posible generar el %1: la fuente &quot;Arial&quot; y su sustituta &quot;%2&quot; no están instaladas, y sin ellas el texto saldría como cajas o con otras medidas. Instale el paquete fonts-liberation (apt-get install fonts-liberation).</translation>
    </message>
    <message>
        <source>Não é possível gerar o %1: a fonte &quot;%2&quot; não tem os caracteres &quot;%3&quot;, que sairiam como caixas. Instale o pacote fonts-liberation (apt-get install fonts-liberation).</source>
        <translation>No es posible generar el %1: la fuente &quot;%2&quot; no tiene los caracteres &quot;%3&quot;, que saldrían como cajas. Instale el paquete fonts-liberation (apt-get install fonts-liberation).</translation>
    </message>
</context>
<context>
    <name>ChartStructureRevalidation</name>
    <message>
        <source>Erro ao executar procedimento de atualização: </source>
        <translation>Error al ejecutar el procedimiento de actualización: </translation>
    </message>
    <message>
        <source>Validação da Estrutura do Plano de Contas Concluído.</source>
        <translation>Validación de la Estructura del Plan de Cuentas Concluida.</translation>
    </message>
</context>
<context>
    <name>CheckedDevice</name>
    <message>
        <source>gravação incompleta</source>
        <translation>grabación incompleta</translation>
    </message>
</context>
<context>
    <name>DeploymentSettings</name>
    <message>
        <source>Informe &quot;role_password&quot; na seção [database] do arquivo indicado por TARVO_SETTINGS ou a variável de ambiente TARVO_ROLE_PASSWORD.</source>
        <translation>Indique &quot;role_password&quot; en la sección [database] del archivo indicado por TARVO_SETTINGS o la variable de entorno TARVO_ROLE_PASSWORD.</translation>
    </message>
    <message>
        <source>A senha do papel TARVO_USER não está configurada. </source>
        <translation>La contraseña del rol TARVO_USER no está configurada. </translation>
    </message>
    <message>
        <source>A senha do papel TARVO_USER só pode ter letras sem acento, algarismos e os caracteres _ $ #. </source>
        <translation>La contraseña del rol TARVO_USER solo puede tener letras sin acento, dígitos y los caracteres _ $ #. </translation>
    </message>
    <message>
        <source>A senha do papel TARVO_USER precisa começar com uma letra. </source>
        <translation>La contraseña del rol TARVO_USER debe empezar con una letra. </translation>
    </message>
    <message>
        <source>A senha do papel TARVO_USER pode ter no máximo %1 caracteres. </source>
        <translation>La contraseña del rol TARVO_USER puede tener como máximo %1 caracteres. </translation>
    </message>
    <message>
        <source>A senha do papel TARVO_USER não pode ser uma palavra reservada do Oracle. </source>
        <translation>La contraseña del rol TARVO_USER no puede ser una palabra reservada de Oracle. </translation>
    </message>
</context>
<context>
    <name>EcdChecks</name>
    <message>
        <source>Lançamentos desbalanceados</source>
        <translation>Asientos desbalanceados</translation>
    </message>
    <message>
        <source>Lançamentos com mais de um débito e mais de um crédito</source>
        <translation>Asientos con más de un débito y más de un crédito</translation>
    </message>
    <message>
        <source>Partidas em conta sintética ou inativa</source>
        <translation>Partidas en cuenta sintética o inactiva</translation>
    </message>
    <message>
        <source>Partidas em conta sem mapeamento referencial</source>
        <translation>Partidas en cuenta sin mapeo referencial</translation>
    </message>
    <message>
        <source>Número de lançamento repetido na empresa e no período</source>
        <translation>Número de asiento repetido en la empresa y en el período</translation>
    </message>
    <message>
        <source>Partidas com histórico vazio</source>
        <translation>Partidas con descripción vacía</translation>
    </message>
    <message>
        <source>Partidas fora do período ou em exercício encerrado</source>
        <translation>Partidas fuera del período o en ejercicio cerrado</translation>
    </message>
    <message>
        <source>erro</source>
        <translation>error</translation>
    </message>
    <message>
        <source>aviso</source>
        <translation>aviso</translation>
    </message>
    <message>
        <source>Conferindo as regras da escrituração digital (ECD)...</source>
        <translation>Verificando las reglas de la contabilidad digital (ECD)...</translation>
    </message>
</context>
<context>
    <name>FindingsTable</name>
    <message>
        <source>Empresa</source>
        <translation>Empresa</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Fecha</translation>
    </message>
    <message>
        <source>Chave</source>
        <translation>Clave</translation>
    </message>
    <message>
        <source>Espécie</source>
        <translation>Especie</translation>
    </message>
    <message>
        <source>Documento</source>
        <translation>Documento</translation>
    </message>
    <message>
        <source>Descrição</source>
        <translation>Descripción</translation>
    </message>
</context>
<context>
    <name>GeneratedEntryTotals</name>
    <message>
        <source>Conta</source>
        <translation>Cuenta</translation>
    </message>
    <message>
        <source>Classificação</source>
        <translation>Clasificación</translation>
    </message>
    <message>
        <source>Descrição</source>
        <translation>Descripción</translation>
    </message>
    <message>
        <source>Débito</source>
        <translation>Débito</translation>
    </message>
    <message>
        <source>Crédito</source>
        <translation>Crédito</translation>
    </message>
    <message>
        <source>Saldo</source>
        <translation>Saldo</translation>
    </message>
    <message>
        <source>Origem</source>
        <translation>Origen</translation>
    </message>
    <message>
        <source>Partidas</source>
        <translation>Partidas</translation>
    </message>
    <message>
        <source>Empresa</source>
        <translation>Empresa</translation>
    </message>
    <message>
        <source>Lançamento</source>
        <translation>Asiento</translation>
    </message>
    <message>
        <source>Chave</source>
        <translation>Clave</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Fecha</translation>
    </message>
    <message>
        <source>Diferença</source>
        <translation>Diferencia</translation>
    </message>
</context>
<context>
    <name>InconsistencyReport</name>
    <message>
        <source>Relação Inconsistências Contabilização</source>
        <translation>Inconsistencias de la Contabilización</translation>
    </message>
    <message>
        <source>relatório de inconsistências</source>
        <translation>informe de inconsistencias</translation>
    </message>
</context>
<context>
    <name>LibraryRuntime</name>
    <message>
        <source>Data/hora do servidor é muito diferente do computador local.</source>
        <translation>La fecha/hora del servidor es muy diferente de la del equipo local.</translation>
    </message>
</context>
<context>
    <name>PostCommand</name>
    <message>
        <source>Não foi possível conectar ao banco de dados.</source>
        <translation>No fue posible conectarse a la base de datos.</translation>
    </message>
    <message>
        <source>Não foi possível conectar ao banco de dados: o texto de conexão (--conninfo) é inválido.</source>
        <translation>No fue posible conectarse a la base de datos: el texto de conexión (--conninfo) no es válido.</translation>
    </message>
    <message>
        <source>tarvo-post: %1 recebido quando não havia mais o que cancelar; o resultado é o que o banco de dados registrou.</source>
        <translation>tarvo-post: %1 recibida cuando ya no había nada que cancelar; el resultado es el que registró la base de datos.</translation>
    </message>
    <message>
        <source>tarvo-post: informações técnicas: </source>
        <translation>tarvo-post: información técnica: </translation>
    </message>
    <message>
        <source>tarvo-post: não foi possível escrever na saída padrão: %1</source>
        <translation>tarvo-post: no se pudo escribir en la salida estándar: %1</translation>
    </message>
    <message>
        <source>%1 e %2 não podem ser o mesmo arquivo.</source>
        <translation>%1 y %2 no pueden ser el mismo archivo.</translation>
    </message>
</context>
<context>
    <name>PostCommandOptions</name>
    <message>
        <source>CÓDIGO</source>
        <translation>CÓDIGO</translation>
    </message>
    <message>
        <source>Seleção</source>
        <translation>Selección</translation>
    </message>
    <message>
        <source>empresa (obrigatória)</source>
        <translation>empresa (obligatoria)</translation>
    </message>
    <message>
        <source>CHAVE</source>
        <translation>CLAVE</translation>
    </message>
    <message>
        <source>DATA</source>
        <translation>FECHA</translation>
    </message>
    <message>
        <source>data inicial, dd/mm/aaaa ou aaaa-mm-dd (obrigatória)</source>
        <translation>fecha inicial, dd/mm/aaaa o aaaa-mm-dd (obligatoria)</translation>
    </message>
    <message>
        <source>data final, dd/mm/aaaa ou aaaa-mm-dd (obrigatória)</source>
        <translation>fecha final, dd/mm/aaaa o aaaa-mm-dd (obligatoria)</translation>
    </message>
    <message>
        <source>origem do movimento: 0 = todas (padrão)</source>
        <translation>origen del movimiento: 0 = todos (predeterminado)</translation>
    </message>
    <message>
        <source>Execução e saída</source>
        <translation>Ejecución y salida</translation>
    </message>
    <message>
        <source>simula sem gravar nada (o banco fica como estava)</source>
        <translation>simula sin grabar nada (la base queda como estaba)</translation>
    </message>
    <message>
        <source>ARQ</source>
        <translation>ARCH</translation>
    </message>
    <message>
        <source>grava as inconsistências no relatório em PDF</source>
        <translation>graba las inconsistencias en el informe en PDF</translation>
    </message>
    <message>
        <source>grava as inconsistências em CSV (UTF-8, separador &quot;;&quot;)</source>
        <translation>graba las inconsistencias en CSV (UTF-8, separador &quot;;&quot;)</translation>
    </message>
    <message>
        <source>lista os N últimos processamentos e simulações</source>
        <translation>lista los N últimos procesamientos y simulaciones</translation>
    </message>
    <message>
        <source>TEXTO</source>
        <translation>TEXTO</translation>
    </message>
    <message>
        <source>conexão (texto de conexão ou URI do PostgreSQL); sem ela, valem
as configurações de implantação (TARVO_SETTINGS, TARVO_DB_*) e
as variáveis PG*</source>
        <translation>conexión (texto de conexión o URI de PostgreSQL); sin ella, valen
las configuraciones de implantación (TARVO_SETTINGS, TARVO_DB_*) y
las variables PG*</translation>
    </message>
    <message>
        <source>idioma das mensagens: 1 = português, 2 = espanhol, 3 = inglês;
sem ela, vale o LC_ALL, LC_MESSAGES ou LANG do ambiente</source>
        <translation>idioma de los mensajes: 1 = portugués, 2 = español, 3 = inglés;
sin ella, vale el LC_ALL, LC_MESSAGES o LANG del entorno</translation>
    </message>
    <message>
        <source>mostra esta ajuda</source>
        <translation>muestra esta ayuda</translation>
    </message>
    <message>
        <source>Opção desconhecida: &quot;%1&quot;. Use --help para ver as opções.</source>
        <translation>Opción desconocida: &quot;%1&quot;. Use --help para ver las opciones.</translation>
    </message>
    <message>
        <source>Falta o valor de %1.</source>
        <translation>Falta el valor de %1.</translation>
    </message>
    <message>
        <source>%1 não recebe valor.</source>
        <translation>%1 no recibe valor.</translation>
    </message>
    <message>
        <source>Valor inválido para %1: &quot;%2&quot; (use um número inteiro).</source>
        <translation>Valor no válido para %1: &quot;%2&quot; (use un número entero).</translation>
    </message>
    <message>
        <source>Valor fora do intervalo para %1: %2 (de %3 a %4).</source>
        <translation>Valor fuera del intervalo para %1: %2 (de %3 a %4).</translation>
    </message>
    <message>
        <source>Data inválida para %1: &quot;%2&quot; (use dd/mm/aaaa ou aaaa-mm-dd).</source>
        <translation>Fecha no válida para %1: &quot;%2&quot; (use dd/mm/aaaa o aaaa-mm-dd).</translation>
    </message>
    <message>
        <source>Falta o nome do arquivo de %1.</source>
        <translation>Falta el nombre del archivo de %1.</translation>
    </message>
    <message>
        <source>%1 foi informada mais de uma vez.</source>
        <translation>%1 fue informada más de una vez.</translation>
    </message>
    <message>
        <source>--history não se combina com as opções de processamento.</source>
        <translation>--history no se combina con las opciones de procesamiento.</translation>
    </message>
    <message>
        <source>Informe a empresa (--company).</source>
        <translation>Informe la empresa (--company).</translation>
    </message>
    <message>
        <source>Informe o período (--from e --to).</source>
        <translation>Informe el período (--from y --to).</translation>
    </message>
    <message>
        <source>--findings-pdf e --findings-csv não podem ser o mesmo arquivo.</source>
        <translation>--findings-pdf y --findings-csv no pueden ser el mismo archivo.</translation>
    </message>
    <message>
        <source>Exemplo (o mês anterior; num crontab, escreva \% no lugar de %):
</source>
        <translation>Ejemplo (el mes anterior; en un crontab, escriba \% en lugar de %):
</translation>
    </message>
    <message>
        <source>Use tarvo-post --help para ver as opções.</source>
        <translation>Use tarvo-post --help para ver las opciones.</translation>
    </message>
    <message>
        <source>--simulate e --refuse-unbalanced não se combinam.</source>
        <translation>--simulate y --refuse-unbalanced no se combinan.</translation>
    </message>
    <message>
        <source>--preview-csv só se usa com --simulate ou --refuse-unbalanced.</source>
        <translation>--preview-csv solo se usa con --simulate o --refuse-unbalanced.</translation>
    </message>
    <message>
        <source>--preview-csv não pode ser o mesmo arquivo das inconsistências.</source>
        <translation>--preview-csv no puede ser el mismo archivo de las inconsistencias.</translation>
    </message>
    <message>
        <source>filial: 0 = todas, 1 = matriz, outra = chave da filial; sem ela, a
que a janela preseleciona (a da própria empresa, se coligada; senão todas)</source>
        <translation>sucursal: 0 = todas, 1 = casa matriz, otra = clave de la sucursal; sin ella,
la que la ventana preselecciona (la de la propia empresa, si es coligada; si no, todas)</translation>
    </message>
    <message>
        <source>imprime na saída padrão um resumo de uma linha em JSON (com a
prévia do movimento, quando houve simulação); com --history, a
lista dos processamentos, um array JSON numa linha só</source>
        <translation>imprime en la salida estándar un resumen de una línea en JSON (con la
vista previa del movimiento, cuando hubo simulación); con --history,
la lista de los procesamientos, un array JSON en una sola línea</translation>
    </message>
    <message>
        <source>mostra a versão do comando, da biblioteca, do Qt e da libpq</source>
        <translation>muestra la versión del comando, de la biblioteca, de Qt y de libpq</translation>
    </message>
    <message>
        <source>processa e só grava se nenhum lançamento gerado ficar
desbalanceado (senão sai com 3 e nada é gravado)</source>
        <translation>procesa y solo graba si ningún asiento generado queda
descuadrado (si no, sale con 3 y no se graba nada)</translation>
    </message>
    <message>
        <source>grava a prévia do movimento (totais por conta) em CSV; só com
--simulate ou --refuse-unbalanced (o que foi gravado)</source>
        <translation>graba la vista previa del movimiento (totales por cuenta) en CSV; solo con
--simulate o --refuse-unbalanced (lo que se grabó)</translation>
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
        <translation>Códigos de salida:
  0  procesado (o simulado); las inconsistencias de la generación van en el resumen
  1  falla: error de la base de datos, sin conexión, o faltan las fuentes del informe
     (el mensaje va a la salida de errores); o un archivo de inconsistencias no
     fue grabado (el resumen dice el resultado del procesamiento)
  2  rechazado: argumentos no válidos, un archivo de destino que no es un archivo
     común, u otra sesión procesa la misma empresa en un período superpuesto (no
     se ejecutó nada)
  3  interrumpido por inconsistencias de la estructura del plan de cuentas o por
     cierre del ejercicio (no se generó nada); con --refuse-unbalanced, también
     cuando la generación dejó asientos descuadrados (no se grabó nada)
  129, 130, 143  cancelado por SIGHUP, SIGINT (Ctrl+C) o SIGTERM (128 + el número de la
     señal): la instrucción en curso se canceló en el servidor y no se
     contabilizó nada; si la grabación ya había terminado, el resultado es el procesado.
     Una segunda señal durante la cancelación termina el programa en el acto.
</translation>
    </message>
    <message>
        <source>Desfazer um processamento</source>
        <translation>Deshacer un procesamiento</translation>
    </message>
    <message>
        <source>remove os lançamentos do processamento ID (veja --history); com
--simulate, mostra o que seria removido e não remove nada</source>
        <translation>elimina los asientos del procesamiento ID (vea --history); con
--simulate, muestra lo que se eliminaría y no elimina nada</translation>
    </message>
    <message>
        <source>o motivo do desfazimento (obrigatório com --undo sem --simulate;
pelo menos 10 caracteres e duas palavras)</source>
        <translation>el motivo de la anulación (obligatorio con --undo sin --simulate;
al menos 10 caracteres y dos palabras)</translation>
    </message>
    <message>
        <source>--undo não se combina com %1: a seleção é a do processamento desfeito.</source>
        <translation>--undo no se combina con %1: la selección es la del procesamiento deshecho.</translation>
    </message>
    <message>
        <source>--reason só se usa com --undo.</source>
        <translation>--reason solo se usa con --undo.</translation>
    </message>
    <message>
        <source> Use --reason TEXTO.</source>
        <translation> Use --reason TEXTO.</translation>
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
        <translation>Uso: tarvo-post --company CÓDIGO --from FECHA --to FECHA [opciones]
     tarvo-post --history N [--json] [--conninfo TEXTO]
     tarvo-post --undo ID (--reason TEXTO | --simulate) [--json] [--conninfo TEXTO]

Procesa la contabilización del movimiento (como &quot;Procesar Contabilización&quot; del ERP):
verificación de la estructura del plan de cuentas, verificación del cierre del ejercicio,
generación de los asientos contables y grabación. Con --simulate, solo simula: muestra las
inconsistencias y deshace todo.
</translation>
    </message>
    <message>
        <source>  Com --undo: 0 desfeito (ou simulado); 2 recusado: o processamento não existe, não é
     um processamento gravado, já foi desfeito, ou outra sessão processa o período;
     3 interrompido: encerramento do exercício no período, um processamento posterior
     sobrepõe a seleção, ou os lançamentos mudaram desde o processamento. Em todos,
     e num cancelamento, nenhum lançamento foi removido.
</source>
        <translation>  Con --undo: 0 deshecho (o simulado); 2 rechazado: el procesamiento no existe, no es
     un procesamiento grabado, ya fue deshecho, u otra sesión procesa el período;
     3 interrumpido: cierre del ejercicio en el período, un procesamiento posterior
     se superpone a la selección, o los asientos cambiaron desde el procesamiento. En
     todos, y en una cancelación, no se eliminó ningún asiento.
</translation>
    </message>
    <message>
        <source>processa e só grava se a pré-validação ECD não encontrar
erros no movimento gerado (senão sai com 3 e nada é gravado)</source>
        <translation>procesa y solo graba si la prevalidación ECD no encuentra
errores en el movimiento generado (si no, sale con 3 y nada se graba)</translation>
    </message>
    <message>
        <source>mostra o andamento na saída de erros também quando ela não é um
terminal (sem ela, o andamento só aparece num terminal)</source>
        <translation>muestra el avance en la salida de errores también cuando no es
una terminal (sin ella, el avance solo aparece en una terminal)</translation>
    </message>
    <message>
        <source>não imprime nada além dos erros (e da linha de --json, se pedida)</source>
        <translation>no imprime nada más que los errores (y la línea de --json, si se pide)</translation>
    </message>
    <message>
        <source>Data fora do intervalo para %1: &quot;%2&quot; (até %3).</source>
        <translation>Fecha fuera de rango para %1: &quot;%2&quot; (hasta %3).</translation>
    </message>
    <message>
        <source>--quiet e --progress não se combinam.</source>
        <translation>--quiet y --progress no se combinan.</translation>
    </message>
    <message>
        <source>--simulate e --refuse-ecd-errors não se combinam.</source>
        <translation>--simulate y --refuse-ecd-errors no se combinan.</translation>
    </message>
    <message>
        <source>conexão por ODBC (texto de conexão ODBC: DSN=... ou
Driver={...};...), em vez de --conninfo</source>
        <translation>conexión por ODBC (texto de conexión ODBC: DSN=... o
Driver={...};...), en lugar de --conninfo</translation>
    </message>
    <message>
        <source>--conninfo e --odbc não se combinam: a conexão é uma só.</source>
        <translation>--conninfo y --odbc no se combinan: la conexión es una sola.</translation>
    </message>
</context>
<context>
    <name>PostRun</name>
    <message>
        <source>Lendo a prévia do movimento gravado...</source>
        <translation>Leyendo la vista previa del movimiento grabado...</translation>
    </message>
    <message>
        <source>Simulando a contabilização de %1...</source>
        <translation>Simulando la contabilización de %1...</translation>
    </message>
    <message>
        <source>Processando a contabilização de %1 (gravada só se nenhum lançamento ficar desbalanceado)...</source>
        <translation>Procesando la contabilización de %1 (grabada solo si ningún asiento queda descuadrado)...</translation>
    </message>
    <message>
        <source>Processando a contabilização de %1...</source>
        <translation>Procesando la contabilización de %1...</translation>
    </message>
    <message>
        <source>A prévia do movimento não foi gravada em %1: nada foi processado.</source>
        <translation>La vista previa del movimiento no se grabó en %1: no se procesó nada.</translation>
    </message>
    <message>
        <source>Processando a contabilização de %1 (gravada só se a pré-validação ECD não encontrar erros)...</source>
        <translation>Procesando la contabilización de %1 (grabada solo si la prevalidación ECD no encuentra errores)...</translation>
    </message>
</context>
<context>
    <name>PostSummary</name>
    <message>
        <source>Prévia do movimento: débito %1, crédito %2, %3 conta(s), %4 lançamento(s) desbalanceado(s)</source>
        <translation>Vista previa del movimiento: débito %1, crédito %2, %3 cuenta(s), %4 asiento(s) descuadrado(s)</translation>
    </message>
    <message>
        <source>Resultado: %1%2</source>
        <translation>Resultado: %1%2</translation>
    </message>
    <message>
        <source>, %1 inconsistência(s)</source>
        <translation>, %1 inconsistencia(s)</translation>
    </message>
    <message>
        <source>, %1 lançamento(s)</source>
        <translation>, %1 asiento(s)</translation>
    </message>
    <message>
        <source>, %1 linha(s) de lançamento</source>
        <translation>, %1 línea(s) de asiento</translation>
    </message>
</context>
<context>
    <name>PostUndo</name>
    <message>
        <source>Simulando o desfazimento do processamento %1...</source>
        <translation>Simulando la anulación del procesamiento %1...</translation>
    </message>
    <message>
        <source>Desfazendo o processamento %1...</source>
        <translation>Deshaciendo el procesamiento %1...</translation>
    </message>
</context>
<context>
    <name>PostingOutcomeTable</name>
    <message>
        <source>processado</source>
        <translation>procesado</translation>
    </message>
    <message>
        <source>simulado</source>
        <translation>simulado</translation>
    </message>
    <message>
        <source>interrompido por inconsistências</source>
        <translation>interrumpido por inconsistencias</translation>
    </message>
    <message>
        <source>cancelado</source>
        <translation>cancelado</translation>
    </message>
    <message>
        <source>recusado</source>
        <translation>rechazado</translation>
    </message>
    <message>
        <source>não processado: lançamentos desbalanceados na prévia</source>
        <translation>no procesado: asientos descuadrados en la vista previa</translation>
    </message>
    <message>
        <source>falhou</source>
        <translation>falló</translation>
    </message>
    <message>
        <source>em andamento</source>
        <translation>en curso</translation>
    </message>
    <message>
        <source>interrompido (sessão encerrada)</source>
        <translation>interrumpido (sesión terminada)</translation>
    </message>
    <message>
        <source>A prévia do movimento tem %1 lançamento(s) desbalanceado(s); nada foi processado.</source>
        <translation>La vista previa del movimiento tiene %1 asiento(s) descuadrado(s); no se procesó nada.</translation>
    </message>
    <message>
        <source>desfeito</source>
        <translation>deshecho</translation>
    </message>
    <message>
        <source>recusado: processamento inexistente</source>
        <translation>rechazado: procesamiento inexistente</translation>
    </message>
    <message>
        <source>recusado: não é um processamento gravado</source>
        <translation>rechazado: no es un procesamiento grabado</translation>
    </message>
    <message>
        <source>recusado: já desfeito</source>
        <translation>rechazado: ya deshecho</translation>
    </message>
    <message>
        <source>interrompido: encerramento do exercício no período</source>
        <translation>interrumpido: cierre del ejercicio en el período</translation>
    </message>
    <message>
        <source>interrompido: processamento posterior sobreposto</source>
        <translation>interrumpido: procesamiento posterior superpuesto</translation>
    </message>
    <message>
        <source>interrompido: lançamentos alterados desde o processamento</source>
        <translation>interrumpido: asientos modificados desde el procesamiento</translation>
    </message>
    <message>
        <source>não processado: erros na pré-validação ECD</source>
        <translation>no procesado: errores en la prevalidación ECD</translation>
    </message>
</context>
<context>
    <name>PostingPeriod</name>
    <message>
        <source>Período inicial e/ou final inválido !</source>
        <translation>¡Período inicial y/o final no válido!</translation>
    </message>
    <message>
        <source>Período inicial não pode ser maior que o final !</source>
        <translation>¡El período inicial no puede ser mayor que el final!</translation>
    </message>
</context>
<context>
    <name>PostingPipeline</name>
    <message>
        <source>Algumas informações não foram geradas devido a existência de inconsitências, deseja visualizá-las ?</source>
        <translation>Algunas informaciones no se generaron debido a la existencia de inconsistencias. ¿Desea visualizarlas?</translation>
    </message>
    <message>
        <source>Confirma o Processamento do Movimento Contábil ?</source>
        <translation>¿Confirma el Procesamiento del Movimiento Contable?</translation>
    </message>
    <message>
        <source>Processamento concluído !</source>
        <translation>¡Procesamiento concluido!</translation>
    </message>
    <message>
        <source>É necessário informar a Filial!</source>
        <translation>¡Es necesario informar la Sucursal!</translation>
    </message>
    <message>
        <source>Processamento cancelado pelo usuário. Nada foi contabilizado.</source>
        <translation>Procesamiento cancelado por el usuario. No se contabilizó nada.</translation>
    </message>
    <message>
        <source>Verificando a estrutura do plano de contas...</source>
        <translation>Verificando la estructura del plan de cuentas...</translation>
    </message>
    <message>
        <source>Contando as inconsistências...</source>
        <translation>Contando las inconsistencias...</translation>
    </message>
    <message>
        <source>Verificando o encerramento do exercício...</source>
        <translation>Verificando el cierre del ejercicio...</translation>
    </message>
    <message>
        <source>Limpando as inconsistências anteriores...</source>
        <translation>Limpiando las inconsistencias anteriores...</translation>
    </message>
    <message>
        <source>Gerando o movimento contábil...</source>
        <translation>Generando el movimiento contable...</translation>
    </message>
    <message>
        <source>Totalizando o movimento contábil gravado...</source>
        <translation>Totalizando el movimiento contable grabado...</translation>
    </message>
    <message>
        <source>Conferindo o balanceamento dos lançamentos...</source>
        <translation>Comprobando el balance de los asientos...</translation>
    </message>
    <message>
        <source> a </source>
        <translation> a </translation>
    </message>
    <message>
        <source>Existe um processamento de encerramento do exercício %1 nesse período que impede de processar a contabilidade, e não foi possível registrar a inconsistência. É necessário cancelá-lo para prosseguir com a operação.</source>
        <translation>Existe un procesamiento de cierre del ejercicio %1 en ese período que impide procesar la contabilidad, y no fue posible registrar la inconsistencia. Es necesario cancelarlo para continuar con la operación.</translation>
    </message>
    <message>
        <source>A estrutura do plano de contas continua inválida (%1 inconsistência(s)); nada foi gerado.</source>
        <translation>La estructura del plan de cuentas sigue siendo inválida (%1 inconsistencia(s)); no se generó nada.</translation>
    </message>
    <message>
        <source>Existe um encerramento do exercício %1 no período; nada foi gerado.%2</source>
        <translation>Existe un cierre del ejercicio %1 en el período; no se generó nada.%2</translation>
    </message>
    <message>
        <source> A inconsistência não pôde ser registrada.</source>
        <translation> No se pudo registrar la inconsistencia.</translation>
    </message>
    <message>
        <source>Uma contabilização deste período não geraria este movimento: a estrutura do plano de contas continua inválida depois de validada.</source>
        <translation>Una contabilización de este período no generaría este movimiento: la estructura del plan de cuentas sigue no válida después de validada.</translation>
    </message>
    <message>
        <source>Uma contabilização deste período não geraria este movimento: existe um encerramento do exercício %1 no período.</source>
        <translation>Una contabilización de este período no generaría este movimiento: existe un cierre del ejercicio %1 en el período.</translation>
    </message>
    <message>
        <source>não processado: lançamentos desbalanceados</source>
        <translation>no procesado: asientos descuadrados</translation>
    </message>
    <message>
        <source>Simulação cancelada pelo sinal %1. Nada foi gravado.</source>
        <translation>Simulación cancelada por la señal %1. No se grabó nada.</translation>
    </message>
    <message>
        <source>Processamento cancelado pelo sinal %1. Nada foi contabilizado.</source>
        <translation>Procesamiento cancelado por la señal %1. No se contabilizó nada.</translation>
    </message>
    <message>
        <source>tempo limite do servidor esgotado (statement_timeout): o servidor interrompeu a instrução</source>
        <translation>tiempo límite del servidor agotado (statement_timeout): el servidor interrumpió la sentencia</translation>
    </message>
    <message>
        <source>a instrução foi cancelada no servidor, não por este programa (por um administrador ou pelo tempo limite do servidor)</source>
        <translation>la sentencia fue cancelada en el servidor, no por este programa (por un administrador o por el tiempo límite del servidor)</translation>
    </message>
    <message>
        <source>simulação cancelada pelo usuário; nada foi gravado</source>
        <translation>simulación cancelada por el usuario; no se grabó nada</translation>
    </message>
    <message>
        <source>simulação cancelada pelo sinal %1; nada foi gravado</source>
        <translation>simulación cancelada por la señal %1; no se grabó nada</translation>
    </message>
    <message>
        <source>cancelado pelo usuário; nada foi contabilizado</source>
        <translation>cancelado por el usuario; no se contabilizó nada</translation>
    </message>
    <message>
        <source>cancelado pelo sinal %1; nada foi contabilizado</source>
        <translation>cancelado por la señal %1; no se contabilizó nada</translation>
    </message>
    <message>
        <source>não processado: erros na pré-validação ECD (%1)</source>
        <translation>no procesado: errores en la prevalidación ECD (%1)</translation>
    </message>
</context>
<context>
    <name>PostingPreview</name>
    <message>
        <source>Calculando a prévia do movimento...</source>
        <translation>Calculando la vista previa del movimiento...</translation>
    </message>
</context>
<context>
    <name>PostingRunHistoryText</name>
    <message>
        <source>a sessão terminou durante a simulação; nada foi gravado</source>
        <translation>la sesión terminó durante la simulación; no se grabó nada</translation>
    </message>
    <message>
        <source>resultado desconhecido: a sessão terminou durante o processamento; confira os lançamentos do período</source>
        <translation>resultado desconocido: la sesión terminó durante el procesamiento; verifique los asientos del período</translation>
    </message>
    <message>
        <source>  débito %1 crédito %2 desbalanceados %3</source>
        <translation>  débito %1 crédito %2 descuadrados %3</translation>
    </message>
    <message>
        <source>simulação</source>
        <translation>simulación</translation>
    </message>
    <message>
        <source>processamento</source>
        <translation>procesamiento</translation>
    </message>
    <message>
        <source>Nenhum processamento registrado.</source>
        <translation>Ningún procesamiento registrado.</translation>
    </message>
    <message>
        <source>resultado desconhecido: a sessão terminou durante o desfazimento; confira os lançamentos do período</source>
        <translation>resultado desconocido: la sesión terminó durante la anulación; verifique los asientos del período</translation>
    </message>
    <message>
        <source>desfeito em %1 por %2 (desfazimento %3)</source>
        <translation>deshecho el %1 por %2 (anulación %3)</translation>
    </message>
    <message>
        <source>desfaz o processamento %1</source>
        <translation>deshace el procesamiento %1</translation>
    </message>
    <message>
        <source>motivo: %1</source>
        <translation>motivo: %1</translation>
    </message>
    <message>
        <source>desfazimento</source>
        <translation>anulación</translation>
    </message>
    <message>
        <source>%1  %2  %3  %4@%5  empresa %6 filial %7 origem %8  %9 a %10  %11  linhas de lançamento %12  inconsistências %13  banco %14, total %15%16</source>
        <translation>%1  %2  %3  %4@%5  empresa %6 sucursal %7 origen %8  %9 a %10  %11  líneas de asiento %12  inconsistencias %13  base %14, total %15%16</translation>
    </message>
</context>
<context>
    <name>PostingSelectionService</name>
    <message>
        <source>A empresa %1 não existe ou não está entre as empresas permitidas.</source>
        <translation>La empresa %1 no existe o no está entre las empresas permitidas.</translation>
    </message>
    <message>
        <source>A empresa %1 é coligada: só pode ser processada pela sua própria filial, %2 = %3.</source>
        <translation>La empresa %1 es coligada: solo puede procesarse por su propia sucursal, %2 = %3.</translation>
    </message>
    <message>
        <source>Filial %1 inválida para a empresa %2. Filiais: %3.</source>
        <translation>Sucursal %1 no válida para la empresa %2. Sucursales: %3.</translation>
    </message>
    <message>
        <source>Origem %1 inválida. Origens: %2.</source>
        <translation>Origen %1 no válido. Orígenes: %2.</translation>
    </message>
</context>
<context>
    <name>PostingUndo</name>
    <message>
        <source>Verificando o encerramento do exercício...</source>
        <translation>Verificando el cierre del ejercicio...</translation>
    </message>
    <message>
        <source>Procurando processamentos posteriores...</source>
        <translation>Buscando procesamientos posteriores...</translation>
    </message>
    <message>
        <source>Conferindo os lançamentos do processamento...</source>
        <translation>Verificando los asientos del procesamiento...</translation>
    </message>
    <message>
        <source>Removendo os lançamentos do processamento...</source>
        <translation>Eliminando los asientos del procesamiento...</translation>
    </message>
    <message>
        <source>Conferindo a remoção...</source>
        <translation>Verificando la eliminación...</translation>
    </message>
    <message>
        <source>Desfazimento cancelado pelo usuário. Nenhum lançamento foi removido.</source>
        <translation>Anulación cancelada por el usuario. No se eliminó ningún asiento.</translation>
    </message>
    <message>
        <source>Informe o motivo do desfazimento, em poucas palavras (pelo menos %1 caracteres e duas palavras).</source>
        <translation>Informe el motivo de la anulación, en pocas palabras (al menos %1 caracteres y dos palabras).</translation>
    </message>
    <message>
        <source>O processamento %1 não existe.</source>
        <translation>El procesamiento %1 no existe.</translation>
    </message>
    <message>
        <source>uma simulação</source>
        <translation>una simulación</translation>
    </message>
    <message>
        <source>um desfazimento</source>
        <translation>una anulación</translation>
    </message>
    <message>
        <source>um processamento</source>
        <translation>un procesamiento</translation>
    </message>
    <message>
        <source>O processamento %1 não pode ser desfeito: é %2 com resultado &quot;%3&quot;, não um processamento gravado.</source>
        <translation>El procesamiento %1 no puede deshacerse: es %2 con resultado &quot;%3&quot;, no un procesamiento grabado.</translation>
    </message>
    <message>
        <source>O processamento %1 já foi desfeito em %2 por %3 (desfazimento %4).</source>
        <translation>El procesamiento %1 ya fue deshecho el %2 por %3 (anulación %4).</translation>
    </message>
    <message>
        <source>Existe um encerramento do exercício %1 no período do processamento %2; nada foi removido.</source>
        <translation>Existe un cierre del ejercicio %1 en el período del procesamiento %2; no se eliminó nada.</translation>
    </message>
    <message>
        <source>O processamento %1, de %2 a %3, iniciado em %4 por %5, é posterior e sobrepõe a seleção do processamento %6: desfazê-lo removeria também os lançamentos do %1. Desfaça primeiro o processamento %1; nada foi removido.</source>
        <translation>El procesamiento %1, de %2 a %3, iniciado el %4 por %5, es posterior y se superpone a la selección del procesamiento %6: deshacerlo eliminaría también los asientos del %1. Deshaga primero el procesamiento %1; no se eliminó nada.</translation>
    </message>
    <message>
        <source>O processamento %1 não registrou os totais dos seus lançamentos: não há como conferir o que seria removido; nada foi removido.</source>
        <translation>El procesamiento %1 no registró los totales de sus asientos: no hay cómo verificar lo que se eliminaría; no se eliminó nada.</translation>
    </message>
    <message>
        <source>partidas: %1 agora, %2 registradas</source>
        <translation>partidas: %1 ahora, %2 registradas</translation>
    </message>
    <message>
        <source>débito: %1 agora, %2 registrado</source>
        <translation>débito: %1 ahora, %2 registrado</translation>
    </message>
    <message>
        <source>crédito: %1 agora, %2 registrado</source>
        <translation>crédito: %1 ahora, %2 registrado</translation>
    </message>
    <message>
        <source>desbalanceados: %1 agora, %2 registrados</source>
        <translation>descuadrados: %1 ahora, %2 registrados</translation>
    </message>
    <message>
        <source>Os lançamentos da seleção do processamento %1 não conferem com o que ele registrou (%2): foram processados de novo ou alterados depois dele; nada foi removido.</source>
        <translation>Los asientos de la selección del procesamiento %1 no coinciden con lo que registró (%2): fueron procesados de nuevo o modificados después de él; no se eliminó nada.</translation>
    </message>
    <message>
        <source>A remoção deixou %1 partida(s) da seleção do processamento %2; nada foi removido.</source>
        <translation>La eliminación dejó %1 partida(s) de la selección del procesamiento %2; no se eliminó nada.</translation>
    </message>
    <message>
        <source>Processamento %1 desfeito: %2 partida(s) removida(s).</source>
        <translation>Procesamiento %1 deshecho: %2 partida(s) eliminada(s).</translation>
    </message>
</context>
<context>
    <name>PreviewReport</name>
    <message>
        <source>Prévia do Movimento Contábil</source>
        <translation>Vista Previa del Movimiento Contable</translation>
    </message>
    <message>
        <source>Total do movimento</source>
        <translation>Total del movimiento</translation>
    </message>
    <message>
        <source>Partidas: %1</source>
        <translation>Partidas: %1</translation>
    </message>
    <message>
        <source>Lançamentos desbalanceados: %1</source>
        <translation>Asientos descuadrados: %1</translation>
    </message>
    <message>
        <source>relatório da prévia do movimento</source>
        <translation>informe de la vista previa del movimiento</translation>
    </message>
    <message>
        <source>Pré-validação ECD</source>
        <translation>Prevalidación ECD</translation>
    </message>
    <message>
        <source>Lançamentos: %1</source>
        <translation>Asientos: %1</translation>
    </message>
</context>
<context>
    <name>QtDialogs</name>
    <message>
        <source>Informação</source>
        <translation>Información</translation>
    </message>
    <message>
        <source>Aviso</source>
        <translation>Aviso</translation>
    </message>
    <message>
        <source>Erro</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Sim</source>
        <translation>Sí</translation>
    </message>
    <message>
        <source>Não</source>
        <translation>No</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
</context>
<context>
    <name>SearchPredicate</name>
    <message>
        <source>Iniciado</source>
        <translation>Comienza con</translation>
    </message>
    <message>
        <source>Finalizado</source>
        <translation>Termina con</translation>
    </message>
    <message>
        <source>Contendo</source>
        <translation>Contiene</translation>
    </message>
</context>
<context>
    <name>TargetFile</name>
    <message>
        <source>Nenhum arquivo foi informado.</source>
        <translation>No se informó ningún archivo.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; é uma pasta, não um arquivo.</source>
        <translation>&quot;%1&quot; es una carpeta, no un archivo.</translation>
    </message>
    <message>
        <source>Não é possível gravar &quot;%1&quot;: já existe e não é um arquivo comum (é um dispositivo, uma fila ou um soquete).</source>
        <translation>No es posible grabar &quot;%1&quot;: ya existe y no es un archivo común (es un dispositivo, una cola o un socket).</translation>
    </message>
    <message>
        <source>Não é possível gravar &quot;%1&quot;: a pasta não existe ou não permite gravação.</source>
        <translation>No es posible grabar &quot;%1&quot;: la carpeta no existe o no permite grabar.</translation>
    </message>
    <message>
        <source>Não foi possível gravar o arquivo &quot;%1&quot;: %2</source>
        <translation>No fue posible grabar el archivo &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>Não é possível gravar &quot;%1&quot;: é um link simbólico de outro usuário numa pasta que todos podem alterar.</source>
        <translation>No es posible grabar &quot;%1&quot;: es un enlace simbólico de otro usuario en una carpeta que todos pueden modificar.</translation>
    </message>
</context>
<context>
    <name>TerminalFindingsViewer</name>
    <message>
        <source>Inconsistências gravadas em CSV: %1</source>
        <translation>Inconsistencias grabadas en CSV: %1</translation>
    </message>
    <message>
        <source>Relatório de inconsistências gravado em PDF: %1</source>
        <translation>Informe de inconsistencias grabado en PDF: %1</translation>
    </message>
    <message>
        <source>%1 inconsistência(s) encontrada(s).</source>
        <translation>%1 inconsistencia(s) encontrada(s).</translation>
    </message>
</context>
<context>
    <name>TerminalPostingHost</name>
    <message>
        <source> Sim</source>
        <translation> Sí</translation>
    </message>
    <message>
        <source>Validando a estrutura do plano de contas...</source>
        <translation>Validando la estructura del plan de cuentas...</translation>
    </message>
</context>
<context>
    <name>TerminationSignals</name>
    <message>
        <source>tarvo-post: segundo sinal recebido: encerrando imediatamente.
</source>
        <translation>tarvo-post: segunda señal recibida: terminando inmediatamente.
</translation>
    </message>
    <message>
        <source>sinal %1</source>
        <translation>señal %1</translation>
    </message>
    <message>
        <source>%1 recebido: cancelando o processamento (um segundo sinal encerra imediatamente)...</source>
        <translation>%1 recibida: cancelando el procesamiento (una segunda señal termina inmediatamente)...</translation>
    </message>
</context>
<context>
    <name>U_TARVO</name>
    <message>
        <source>&lt;Todas&gt;</source>
        <translation>&lt;Todas&gt;</translation>
    </message>
</context>
<context>
    <name>tarvo::DBLookupComboBox</name>
    <message>
        <source>&lt;Todas&gt;</source>
        <translation>&lt;Todas&gt;</translation>
    </message>
    <message>
        <source>&lt;Matriz&gt;</source>
        <translation>&lt;Matriz&gt;</translation>
    </message>
</context>
<context>
    <name>tarvo::GroupingGrid</name>
    <message>
        <source>Arraste o cabeçalho de uma coluna para cá para agrupar por ela</source>
        <translation>Arrastre el encabezado de una columna hasta aquí para agrupar por ella</translation>
    </message>
    <message>
        <source>Desagrupar</source>
        <translation>Desagrupar</translation>
    </message>
    <message>
        <source>Desfazer o agrupamento</source>
        <translation>Deshacer la agrupación</translation>
    </message>
    <message>
        <source>Ordenar crescente</source>
        <translation>Orden ascendente</translation>
    </message>
    <message>
        <source>Ordenar decrescente</source>
        <translation>Orden descendente</translation>
    </message>
    <message>
        <source>Remover ordenação</source>
        <translation>Quitar el orden</translation>
    </message>
    <message>
        <source>Agrupar por esta coluna</source>
        <translation>Agrupar por esta columna</translation>
    </message>
    <message>
        <source>Agrupado por: %1</source>
        <translation>Agrupado por: %1</translation>
    </message>
    <message>
        <source>Filtrar</source>
        <translation>Filtrar</translation>
    </message>
</context>
<context>
    <name>tarvo::StatementProgressDialog</name>
    <message>
        <source>Aguarde</source>
        <translation>Espere</translation>
    </message>
    <message>
        <source>&amp;Cancelar</source>
        <translation>&amp;Cancelar</translation>
    </message>
    <message>
        <source>Tempo decorrido: %1</source>
        <translation>Tiempo transcurrido: %1</translation>
    </message>
    <message>
        <source>Cancelando... aguarde a confirmação do servidor.</source>
        <translation>Cancelando... espere la confirmación del servidor.</translation>
    </message>
</context>
<context>
    <name>tarvo::TF_Erro</name>
    <message>
        <source>Mensagem</source>
        <translation>Mensaje</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;Aceptar</translation>
    </message>
    <message>
        <source>Copiar informações técnicas</source>
        <translation>Copiar información técnica</translation>
    </message>
    <message>
        <source>Fechar</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>O servidor de banco de dados não pôde ser acessado.</source>
        <translation>No se pudo acceder al servidor de base de datos.</translation>
    </message>
    <message>
        <source>O servidor de banco de dados não informou a mensagem deste erro.</source>
        <translation>El servidor de base de datos no informó el mensaje de este error.</translation>
    </message>
    <message>
        <source>
Use &quot;Copiar informações técnicas&quot; e envie as informações ao suporte.</source>
        <translation>
Use &quot;Copiar información técnica&quot; y envíe la información al soporte.</translation>
    </message>
    <message>
        <source>****** Mensagem Exibida ******</source>
        <translation>****** Mensaje Mostrado ******</translation>
    </message>
    <message>
        <source>****** Mensagem Técnica ******</source>
        <translation>****** Mensaje Técnico ******</translation>
    </message>
</context>
<context>
    <name>tarvo::TF_Global_Form5</name>
    <message>
        <source>&lt;Inserir um Título&gt;</source>
        <translation>&lt;Insertar un Título&gt;</translation>
    </message>
</context>
<context>
    <name>tarvo::TF_HistoricoProcessamentos</name>
    <message>
        <source>simulação</source>
        <translation>simulación</translation>
    </message>
    <message>
        <source>desfazimento</source>
        <translation>anulación</translation>
    </message>
    <message>
        <source>processamento</source>
        <translation>procesamiento</translation>
    </message>
    <message>
        <source>O desfazimento do processamento %1 removeria %2 partida(s): débito %3, crédito %4.</source>
        <translation>La anulación del procesamiento %1 eliminaría %2 partida(s): débito %3, crédito %4.</translation>
    </message>
    <message>
        <source>  e mais %1 conta(s)</source>
        <translation>  y %1 cuenta(s) más</translation>
    </message>
    <message>
        <source>Histórico dos processamentos</source>
        <translation>Historial de los procesamientos</translation>
    </message>
    <message>
        <source>Empresa: %1</source>
        <translation>Empresa: %1</translation>
    </message>
    <message>
        <source>Nº</source>
        <translation>Nº</translation>
    </message>
    <message>
        <source>Tipo</source>
        <translation>Tipo</translation>
    </message>
    <message>
        <source>Início</source>
        <translation>Inicio</translation>
    </message>
    <message>
        <source>Usuário</source>
        <translation>Usuario</translation>
    </message>
    <message>
        <source>Estação</source>
        <translation>Estación</translation>
    </message>
    <message>
        <source>Período</source>
        <translation>Período</translation>
    </message>
    <message>
        <source>Filial</source>
        <translation>Sucursal</translation>
    </message>
    <message>
        <source>Origem</source>
        <translation>Origen</translation>
    </message>
    <message>
        <source>Resultado</source>
        <translation>Resultado</translation>
    </message>
    <message>
        <source>Partidas</source>
        <translation>Partidas</translation>
    </message>
    <message>
        <source>Observação</source>
        <translation>Observación</translation>
    </message>
    <message>
        <source>&amp;Desfazer...</source>
        <translation>&amp;Deshacer...</translation>
    </message>
    <message>
        <source>&amp;Fechar</source>
        <translation>&amp;Cerrar</translation>
    </message>
    <message>
        <source> a </source>
        <translation> a </translation>
    </message>
    <message>
        <source>desfeito em %1 por %2</source>
        <translation>deshecho el %1 por %2</translation>
    </message>
    <message>
        <source>desfaz o %1: %2</source>
        <translation>deshace el %1: %2</translation>
    </message>
    <message>
        <source>Confirma o desfazimento do processamento %1? Serão removidas %2 partida(s) contábeis.</source>
        <translation>¿Confirma la anulación del procesamiento %1? Se eliminarán %2 partida(s) contables.</translation>
    </message>
</context>
<context>
    <name>tarvo::TF_MotivoDesfazimento</name>
    <message>
        <source>Desfazer o processamento</source>
        <translation>Deshacer el procesamiento</translation>
    </message>
    <message>
        <source>Motivo do desfazimento:</source>
        <translation>Motivo de la anulación:</translation>
    </message>
    <message>
        <source>&amp;Desfazer</source>
        <translation>&amp;Deshacer</translation>
    </message>
    <message>
        <source>&amp;Cancelar</source>
        <translation>&amp;Cancelar</translation>
    </message>
</context>
<context>
    <name>tarvo::TF_PesquisaGlobal</name>
    <message>
        <source>Modo de Pesquisa:</source>
        <translation>Modo de Búsqueda:</translation>
    </message>
    <message>
        <source>Conteúdo</source>
        <translation>Contenido</translation>
    </message>
    <message>
        <source>Considera o conteúdo do campo para executar a pesquisa</source>
        <translation>Considera el contenido del campo para ejecutar la búsqueda</translation>
    </message>
    <message>
        <source>Iniciado por</source>
        <translation>Comienza con</translation>
    </message>
    <message>
        <source>Considera o início do campo para executar a pesquisa</source>
        <translation>Considera el inicio del campo para ejecutar la búsqueda</translation>
    </message>
    <message>
        <source>Finalizado por</source>
        <translation>Termina con</translation>
    </message>
    <message>
        <source>Considera o final do campo para executar a pesquisa</source>
        <translation>Considera el final del campo para ejecutar la búsqueda</translation>
    </message>
    <message>
        <source>Erro no filtro!</source>
        <translation>¡Error en el filtro!</translation>
    </message>
</context>
<context>
    <name>tarvo::TF_PesquisaGlobal5Report</name>
    <message>
        <source>Ativos</source>
        <translation>Activos</translation>
    </message>
    <message>
        <source>Inativos</source>
        <translation>Inactivos</translation>
    </message>
    <message>
        <source>Selecionar Todos</source>
        <translation>Seleccionar Todos</translation>
    </message>
    <message>
        <source>Desmarcar Todos</source>
        <translation>Desmarcar Todos</translation>
    </message>
    <message>
        <source>Inverter Seleção</source>
        <translation>Invertir Selección</translation>
    </message>
    <message>
        <source>A consulta da pesquisa tem %1 colunas; %2 aceita no máximo %3.</source>
        <translation>La consulta de la búsqueda tiene %1 columnas; %2 acepta como máximo %3.</translation>
    </message>
    <message>
        <source>a seleção múltipla</source>
        <translation>la selección múltiple</translation>
    </message>
    <message>
        <source>a seleção simples</source>
        <translation>la selección simple</translation>
    </message>
    <message>
        <source>Informe uma das situações, &quot;Ativo&quot; ou &quot;Inativo&quot; !</source>
        <translation>¡Informe una de las situaciones, &quot;Activo&quot; o &quot;Inactivo&quot;!</translation>
    </message>
</context>
<context>
    <name>tarvo::TF_ProcessarContabilizacao</name>
    <message>
        <source>Processar Contabilização</source>
        <translation>Procesar Contabilización</translation>
    </message>
    <message>
        <source>&amp;Processar</source>
        <translation>&amp;Procesar</translation>
    </message>
    <message>
        <source>Processar a contabilização</source>
        <translation>Procesar la contabilización</translation>
    </message>
    <message>
        <source>&amp;Inconsistências</source>
        <translation>&amp;Inconsistencias</translation>
    </message>
    <message>
        <source>Verificar inconsistências</source>
        <translation>Verificar inconsistencias</translation>
    </message>
    <message>
        <source>Empresa</source>
        <translation>Empresa</translation>
    </message>
    <message>
        <source>Período</source>
        <translation>Período</translation>
    </message>
    <message>
        <source>Filial</source>
        <translation>Sucursal</translation>
    </message>
    <message>
        <source>Origem</source>
        <translation>Origen</translation>
    </message>
    <message>
        <source>&amp;Histórico</source>
        <translation>&amp;Historial</translation>
    </message>
    <message>
        <source>Processamentos da empresa e desfazimento</source>
        <translation>Procesamientos de la empresa y anulación</translation>
    </message>
    <message>
        <source>Escolha a empresa para ver os seus processamentos.</source>
        <translation>Elija la empresa para ver sus procesamientos.</translation>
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
        <translation>Inconsistencias Contables</translation>
    </message>
    <message>
        <source>&amp;Imprime</source>
        <translation>&amp;Imprime</translation>
    </message>
    <message>
        <source>Imprimir o relatório</source>
        <translation>Imprimir el informe</translation>
    </message>
    <message>
        <source>Exportar para CSV...</source>
        <translation>Exportar a CSV...</translation>
    </message>
    <message>
        <source> a </source>
        <translation> a </translation>
    </message>
    <message>
        <source>Exportar para CSV - todas as %1 linha(s) da consulta, sem os filtros da grade</source>
        <translation>Exportar a CSV - todas las %1 línea(s) de la consulta, sin los filtros de la grilla</translation>
    </message>
    <message>
        <source>Arquivos CSV (*.csv);;Todos os arquivos (*)</source>
        <translation>Archivos CSV (*.csv);;Todos los archivos (*)</translation>
    </message>
    <message>
        <source>%1 linha(s) exportada(s) para &quot;%2&quot;.</source>
        <translation>%1 línea(s) exportada(s) a &quot;%2&quot;.</translation>
    </message>
    <message>
        <source>Imprimindo...</source>
        <translation>Imprimiendo...</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Impressão</source>
        <translation>Impresión</translation>
    </message>
    <message>
        <source>Imprimindo página %1...</source>
        <translation>Imprimiendo página %1...</translation>
    </message>
    <message>
        <source>Inconsistências</source>
        <translation>Inconsistencias</translation>
    </message>
    <message>
        <source>Contas:</source>
        <translation>Cuentas:</translation>
    </message>
    <message>
        <source>Total do movimento - Débito: %1   Crédito: %2   Saldo: %3   Partidas: %4</source>
        <translation>Total del movimiento - Débito: %1   Crédito: %2   Saldo: %3   Partidas: %4</translation>
    </message>
    <message>
        <source>Lançamentos desbalanceados: %1</source>
        <translation>Asientos descuadrados: %1</translation>
    </message>
    <message>
        <source>Prévia do movimento</source>
        <translation>Vista previa del movimiento</translation>
    </message>
    <message>
        <source>Exportar para CSV - todas as %1 conta(s) da prévia, sem os filtros da grade</source>
        <translation>Exportar a CSV - todas las %1 cuenta(s) de la vista previa, sin los filtros de la grilla</translation>
    </message>
    <message>
        <source>Pré-validação ECD</source>
        <translation>Prevalidación ECD</translation>
    </message>
    <message>
        <source>Regra</source>
        <translation>Regla</translation>
    </message>
    <message>
        <source>Severidade</source>
        <translation>Severidad</translation>
    </message>
    <message>
        <source>Lançamentos</source>
        <translation>Asientos</translation>
    </message>
    <message>
        <source>Lançamentos encontrados</source>
        <translation>Asientos encontrados</translation>
    </message>
</context>
<context>
    <name>tarvo::TF_Single_Form5</name>
    <message>
        <source>&amp;Sair</source>
        <translation>&amp;Salir</translation>
    </message>
    <message>
        <source>Fechar a tela</source>
        <translation>Cerrar la pantalla</translation>
    </message>
</context>
<context>
    <name>tarvo::TF_ValidacaoEstruturaPlanoContas</name>
    <message>
        <source>Estrutura do Plano de Contas em Validação</source>
        <translation>Estructura del Plan de Cuentas en Validación</translation>
    </message>
    <message>
        <source>Iniciando o Processo de Validação da Estrutura do Plano de Contas</source>
        <translation>Iniciando el Proceso de Validación de la Estructura del Plan de Cuentas</translation>
    </message>
    <message>
        <source>Interrompendo a Validação da Estrutura do Plano de Contas...</source>
        <translation>Interrumpiendo la Validación de la Estructura del Plan de Cuentas...</translation>
    </message>
    <message>
        <source>Validação da Estrutura do Plano de Contas</source>
        <translation>Validación de la Estructura del Plan de Cuentas</translation>
    </message>
    <message>
        <source>Raiz %1 validada: %2 de %3 contas...</source>
        <translation>Raíz %1 validada: %2 de %3 cuentas...</translation>
    </message>
</context>
<context>
    <name>tarvo::TPesquisaGlobalBase</name>
    <message>
        <source>&amp;Localizar</source>
        <translation>&amp;Localizar</translation>
    </message>
    <message>
        <source>Pesquisa </source>
        <translation>Búsqueda </translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;Aceptar</translation>
    </message>
    <message>
        <source>&amp;Cancela</source>
        <translation>&amp;Cancela</translation>
    </message>
    <message>
        <source>&amp;Pesquisar</source>
        <translation>&amp;Buscar</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Cancela</source>
        <translation>Cancela</translation>
    </message>
    <message>
        <source>&amp;Maiúsculas</source>
        <translation>&amp;Mayúsculas</translation>
    </message>
    <message>
        <source>Mi&amp;núsculas</source>
        <translation>Mi&amp;núsculas</translation>
    </message>
    <message>
        <source>&amp;Idêntico</source>
        <translation>&amp;Idéntico</translation>
    </message>
    <message>
        <source>Localiza um registro</source>
        <translation>Localiza un registro</translation>
    </message>
    <message>
        <source>Localizar</source>
        <translation>Localizar</translation>
    </message>
</context>
</TS>
