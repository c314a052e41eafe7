#pragma once
#include "PostingRunHost.h"
#include "PostingRunRecord.h"

#include <QDialog>
#include <QList>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tarvo {

class Database;

// "&Histórico" of the posting window: the runs and simulations of one company, newest first,
// as the run record keeps them; on a committed posting "Desfazer..." shows what the undo
// would remove, asks for the reason, asks to confirm, and undoes it (PostingUndo, the same
// undo as tarvo-post --undo). It is the undo's host: its notices and waits.
class TF_HistoricoProcessamentos : public QDialog, private PostingRunHost {
  Q_OBJECT
public:
  TF_HistoricoProcessamentos(Database& db, double companyCode, const QString& companyText, QWidget* parent = nullptr);
  ~TF_HistoricoProcessamentos() override;

  // Reads the company's runs again.
  void reload();
  const QList<PostingRunRecord::HistoryEntry>& runs() const { return runs_; }
  // The run of the selected row; none when no row is selected.
  std::optional<PostingRunRecord::HistoryEntry> selectedRun() const;

  void b_desfazerClick();

protected:
  void changeEvent(QEvent* event) override;

private:
  // PostingRunHost
  void notify(Notice kind, const QString& text) override;
  bool confirm(const QString& text) override;
  void focus(Field) override {}
  void validateChartStructure(double companyCode) override;
  std::unique_ptr<FindingsViewer> createFindingsViewer() override;
  void setBusy(bool busy) override;
  std::unique_ptr<StatementWait> statementWait(const QString& activity) override;

  void retranslate();
  void selectionChanged();

  Database& db_;
  double companyCode_;
  QString companyText_;
  QList<PostingRunRecord::HistoryEntry> runs_;
  QLabel* LabelEmpresa = nullptr;
  QTableWidget* GridHistorico = nullptr;
  QPushButton* b_desfazer = nullptr;
  QPushButton* b_fechar = nullptr;
};

// The undo's question: what it would remove, and the reason, which it requires before it
// closes with OK.
class TF_MotivoDesfazimento : public QDialog {
  Q_OBJECT
public:
  TF_MotivoDesfazimento(const QString& removal, QWidget* parent = nullptr);
  QString reason() const;

private:
  void accept() override;
  QLineEdit* EditMotivo = nullptr;
};

}
