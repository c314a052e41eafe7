#pragma once
#include <QDateTime>
#include <QString>

namespace tarvo {

// Small questions to the server, each on a query of its own on "Data_Base".
QString NomeEmpresa(double codigoEmpresa);  // <= 0: "<Todas>" without a query
int EmpresaAtual();                         // the session's company; null reads 0
QDateTime DataHoraServidor();               // the server's SYSDATE
QString LeParametrosSessao();               // reads and deletes the hand-over rows

}
