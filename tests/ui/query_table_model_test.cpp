// The one table model over a query: given columns or every column of the result, cells read
// from the result when asked, the tick column whose ticks stay in the model (never in the
// query or the database) and die with a refresh, the row colour.
#include "DemoDatabaseTest.h"
#include "Query.h"
#include "QueryTableModel.h"
#include "StatementLog.h"

#include <gtest/gtest.h>

using namespace tarvo;

namespace {

class QueryTableModelTest : public tarvo::test::DemoDatabaseTest {
protected:
  void SetUp() override {
    DemoDatabaseTest::SetUp();
    exec("create temp table marca (sel numeric, nome text, valor numeric, dia date)");
    exec("insert into marca values (0, 'a', 1.50, date '2024-03-05'), (1, 'b', 20, null), (null, 'c', -3, null)");
    q_ = std::make_unique<Query>(*db_);
    q_->addLine("select sel, nome, valor, dia from marca order by nome");
    q_->open();
  }
  void TearDown() override {
    q_.reset();
    DemoDatabaseTest::TearDown();
  }
  void exec(const QString& sql) {
    Query q(*db_);
    q.addLine(sql);
    q.execute();
  }
  std::string selInDatabase() {
    return tarvo::test::scalarRaw(conn_.get(),
                                  "select string_agg(coalesce(sel::text, '-'), ',' order by nome) from marca");
  }
  static std::vector<bool> ticks(const QueryTableModel& m) {
    std::vector<bool> out;
    for (int r = 0; r < m.rowCount(); ++r) out.push_back(m.isTicked(r));
    return out;
  }

  std::unique_ptr<Query> q_;
};

TEST_F(QueryTableModelTest, TicksStartFromTheQueryAndStayInTheModel) {
  QueryTableModel model(q_.get());
  model.setTickColumn(0);
  EXPECT_EQ(ticks(model), (std::vector<bool>{false, true, false}));  // a null is not ticked
  StatementLog::instance().startCapture();
  model.setTicked(0, true);
  EXPECT_TRUE(model.setData(model.index(1, 0), Qt::Unchecked, Qt::CheckStateRole));
  model.setTicked(7, true);                                                         // no such row: nothing
  EXPECT_FALSE(model.setData(model.index(2, 1), Qt::Checked, Qt::CheckStateRole));  // not the tick column
  EXPECT_TRUE(StatementLog::instance().takeCaptured().empty());
  EXPECT_EQ(ticks(model), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(model.data(model.index(0, 0), Qt::CheckStateRole), QVariant(Qt::Checked));
  EXPECT_EQ(model.data(model.index(0, 0), Qt::DisplayRole), QVariant());
  // The query and the database still hold what they held.
  EXPECT_EQ(q_->cellText(0, 0), "0");
  EXPECT_EQ(q_->cellText(1, 0), "1");
  EXPECT_EQ(selInDatabase(), "0,1,-");
  // Reopened: the ticks are the query's again.
  q_->open();
  model.refresh();
  EXPECT_EQ(ticks(model), (std::vector<bool>{false, true, false}));
}

TEST_F(QueryTableModelTest, WithoutAColumnListEveryResultColumnUnderItsName) {
  QueryTableModel model(q_.get());
  model.setTickColumn(0);
  model.setRowColour([](int row) { return row == 1 ? QColor(Qt::red) : QColor(Qt::black); });
  ASSERT_EQ(model.columnCount(), 4);
  ASSERT_EQ(model.rowCount(), 3);
  QStringList captions;
  for (int c = 0; c < model.columnCount(); ++c) captions << model.headerData(c, Qt::Horizontal).toString();
  EXPECT_EQ(captions, (QStringList{"", "NOME", "VALOR", "DIA"}));
  EXPECT_EQ(model.data(model.index(0, 2)), QVariant("1.5"));
  EXPECT_EQ(model.data(model.index(0, 3)), QVariant("05/03/2024"));
  EXPECT_EQ(model.data(model.index(1, 3)), QVariant(""));
  EXPECT_EQ(model.data(model.index(1, 1), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
  EXPECT_EQ(model.data(model.index(2, 1), Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
  EXPECT_FALSE(model.data(model.index(1, 0), Qt::ForegroundRole).isValid());  // the tick column has none
  EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsUserCheckable);
  EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsUserCheckable);
  EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
  // Closed and told: no rows and no columns.
  q_->close();
  model.refresh();
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_EQ(model.columnCount(), 0);
}

TEST_F(QueryTableModelTest, GivenColumnsByNameWithCaptionsTypesAndAlignment) {
  QueryTableModel model(*q_, {{"c1", "VALOR", "Valor", 80}, {"c2", "Nome", "Nome", 0}, {"c3", "falta", "Falta", 0}});
  ASSERT_EQ(model.columnCount(), 3);
  EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Valor");
  EXPECT_EQ(model.data(model.index(2, 0)), QVariant("-3"));
  EXPECT_EQ(model.data(model.index(2, 0), Qt::ToolTipRole), QVariant("-3"));
  EXPECT_EQ(model.data(model.index(2, 0), QueryTableModel::SortRole), QVariant(-3.0));
  EXPECT_EQ(model.data(model.index(2, 0), Qt::TextAlignmentRole).value<Qt::Alignment>(),
            Qt::AlignVCenter | Qt::AlignRight);
  EXPECT_EQ(model.data(model.index(2, 1), Qt::TextAlignmentRole).value<Qt::Alignment>(),
            Qt::AlignVCenter | Qt::AlignLeft);
  EXPECT_EQ(model.data(model.index(2, 1)), QVariant("c"));
  EXPECT_FALSE(model.data(model.index(0, 2)).isValid());  // a field the query lacks
  // Closed and told: the columns stay, the rows go.
  q_->close();
  model.refresh();
  EXPECT_EQ(model.columnCount(), 3);
  EXPECT_EQ(model.rowCount(), 0);
}

// Nothing is copied: a cell is read from the result when asked, so a query closed behind the
// model's back reads as empty cells until refresh().
TEST_F(QueryTableModelTest, CellsAreReadFromTheResultWhenAsked) {
  QueryTableModel model(q_.get());
  EXPECT_EQ(model.data(model.index(1, 1)), QVariant("b"));
  q_->close();
  EXPECT_EQ(model.rowCount(), 3);
  EXPECT_FALSE(model.data(model.index(1, 1)).isValid());
  EXPECT_TRUE(model.headerData(1, Qt::Horizontal).toString().isEmpty());
  q_->sql() = QStringList{"select nome from marca where nome = 'c'"};
  q_->open();
  model.refresh();
  EXPECT_EQ(model.rowCount(), 1);
  EXPECT_EQ(model.data(model.index(0, 0)), QVariant("c"));
}

}  // namespace
