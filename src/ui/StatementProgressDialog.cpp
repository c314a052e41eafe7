#include "StatementProgressDialog.h"

#include "WindowStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvo {

namespace {

constexpr int kWidth = 340;
constexpr int kTickMs = 250;

}

StatementProgressDialog::StatementProgressDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("StatementProgressDialog"));
  setWindowTitle(tr("Aguarde"));
  setModal(true);
  setFont(WindowStyle::eightPoint());
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  L_Atividade = new QLabel(this);
  L_Atividade->setObjectName(QStringLiteral("L_Atividade"));
  L_Atividade->setFont(WindowStyle::eightPoint(true));
  L_Atividade->setWordWrap(true);
  L_Tempo = new QLabel(elapsedText(0), this);
  L_Tempo->setObjectName(QStringLiteral("L_Tempo"));
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setRange(0, 0);  // busy: the server tells nothing of its progress
  ProgressBar1->setTextVisible(false);
  B_Cancelar = new QPushButton(tr("&Cancelar"), this);
  B_Cancelar->setObjectName(QStringLiteral("B_Cancelar"));
  B_Cancelar->setAutoDefault(false);
  connect(B_Cancelar, &QPushButton::clicked, this, &StatementProgressDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(B_Cancelar);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(L_Atividade);
  layout->addWidget(L_Tempo);
  layout->addWidget(ProgressBar1);
  layout->addLayout(buttons);
  setFixedWidth(kWidth);

  since_.start();
  tick_.setInterval(kTickMs);
  connect(&tick_, &QTimer::timeout, this, [this] { showElapsed(); });
}

void StatementProgressDialog::setActivity(const QString& text) { L_Atividade->setText(text); }

void StatementProgressDialog::setClock(const QElapsedTimer& since) {
  since_ = since;
  showElapsed();
}

QString StatementProgressDialog::elapsedText(qint64 milliseconds) {
  const qint64 s = milliseconds / 1000;
  const QString clock =
      s >= 3600 ? QStringLiteral("%1:%2:%3")
                      .arg(s / 3600)
                      .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
                      .arg(s % 60, 2, 10, QLatin1Char('0'))
                : QStringLiteral("%1:%2").arg(s / 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
  return tr("Tempo decorrido: %1").arg(clock);
}

QString StatementProgressDialog::cancellingText() { return tr("Cancelando... aguarde a confirmação do servidor."); }

void StatementProgressDialog::showElapsed() {
  const QString text = elapsedText(since_.elapsed());
  if (L_Tempo->text() != text) L_Tempo->setText(text);
}

void StatementProgressDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  showElapsed();
  tick_.start();
}

void StatementProgressDialog::reject() {
  if (cancelling_) return;
  cancelling_ = true;
  B_Cancelar->setEnabled(false);
  L_Atividade->setText(cancellingText());
  emit cancelRequested();
}

void StatementProgressDialog::finish() {
  tick_.stop();
  QDialog::done(QDialog::Accepted);
}

}
