#include "U_TARVO.h"

#include "Query.h"

#include <QCoreApplication>

namespace tarvo {

namespace {

// Only a..z change; accented letters stay as stored.
QString asciiUpper(QString s) {
  for (QChar& c : s)
    if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - 'a' + 'A');
  return s;
}

}

QString NomeEmpresa(double codigoEmpresa) {
  if (codigoEmpresa <= 0) return QCoreApplication::translate("U_TARVO", "<Todas>");
  Query q(QStringLiteral("Data_Base"));
  q.addLine(QStringLiteral("select RAZAO_SOCIAL NOME from TARVO_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"));
  q.setFloat(QStringLiteral("empresa"), codigoEmpresa);
  q.open();
  return asciiUpper(q.field(QStringLiteral("NOME")).asString());
}

int EmpresaAtual() {
  Query q(QStringLiteral("Data_Base"));
  q.addLine(QStringLiteral("select TARVO.PKG_TARVO.Get_Empresa EMPRESA from dual"));
  q.open();
  return int(q.field(QStringLiteral("EMPRESA")).asInteger());
}

QDateTime DataHoraServidor() {
  Query q(QStringLiteral("Data_Base"));
  q.addLine(QStringLiteral("SELECT SYSDATE ") + QStringLiteral("\"Data\"") + QStringLiteral(" FROM DUAL"));
  q.open();
  return q.field(QStringLiteral("Data")).asDateTime();
}

QString LeParametrosSessao() {
  Query q(QStringLiteral("data_base"));
  q.addLine(QStringLiteral("select * from tarvo.tarvo_session where name like '*BDE*%' order by n_value"));
  q.open();
  const Field name = q.field(QStringLiteral("name"));
  const Field value = q.field(QStringLiteral("c_value"));
  QString text;
  for (; !q.eof(); q.next())
    text += name.asString().remove(QStringLiteral("*BDE*")) + u'=' + value.asString() + QStringLiteral("\r\n");
  q.clearSql();
  q.addLine(QStringLiteral("delete tarvo.tarvo_session where name like '*BDE*%'"));
  q.execute();
  return text;
}

}
