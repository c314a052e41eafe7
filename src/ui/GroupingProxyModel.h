#pragma once
#include <QAbstractItemModel>
#include <QPointer>
#include <QString>
#include <vector>

namespace tarvo {

// Groups the rows of a flat model by the values of one column, as the group-by area of a
// desktop grid does: one parent row per value (in ascending order of the value) with its
// rows below it, in the order the source has them. Without a group column it passes the
// rows through unchanged. Holds only row numbers, never cell values.
class GroupingProxyModel : public QAbstractItemModel {
  Q_OBJECT
public:
  // sortRole: the role whose values order the groups; the display text names them.
  explicit GroupingProxyModel(int sortRole, QObject* parent = nullptr);

  void setSourceModel(QAbstractItemModel* source);
  QAbstractItemModel* sourceModel() const { return source_; }

  void setGroupColumn(int column);  // -1: no grouping
  int groupColumn() const { return groupColumn_; }
  int groupCount() const { return int(groups_.size()); }
  bool isGroupRow(const QModelIndex& index) const;
  QModelIndex mapToSource(const QModelIndex& index) const;  // invalid for a group row

  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
  struct Group {
    QString caption;
    std::vector<int> rows;  // source rows
  };
  void rebuild();
  void buildGroups();
  bool grouped() const { return groupColumn_ >= 0 && source_; }

  QPointer<QAbstractItemModel> source_;
  int sortRole_;
  int groupColumn_ = -1;
  std::vector<Group> groups_;
  std::vector<QMetaObject::Connection> connections_;
};

}  // namespace tarvo
