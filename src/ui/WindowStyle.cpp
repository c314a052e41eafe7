#include "WindowStyle.h"

#include <QApplication>
#include <QHash>
#include <algorithm>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

namespace tarvo {

namespace {

// Every question is answered by the style's own icon, asked for on the first one; copies
// share what was read.
class DeferredStandardIcon final : public QIconEngine {
public:
  DeferredStandardIcon(const QWidget* widget, QStyle::StandardPixmap which)
      : widget_(widget), which_(which), resolved_(std::make_shared<std::optional<QIcon>>()) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    icon().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return icon().actualSize(size, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return icon().pixmap(size, mode, state);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    return icon().pixmap(size, scale, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return icon().availableSizes(mode, state);
  }
  bool isNull() override { return icon().isNull(); }
  QString key() const override { return QStringLiteral("tarvo::DeferredStandardIcon"); }
  QIconEngine* clone() const override { return new DeferredStandardIcon(*this); }

private:
  const QIcon& icon() {
    if (!resolved_->has_value()) {
      const QStyle* style = widget_ ? widget_->style() : QApplication::style();
      resolved_->emplace(style ? style->standardIcon(which_) : QIcon());
    }
    return **resolved_;
  }

  QPointer<const QWidget> widget_;
  QStyle::StandardPixmap which_;
  std::shared_ptr<std::optional<QIcon>> resolved_;
};

// The windows use a handful of colour schemes; a bound keeps an unforeseen one from growing
// the list with every window.
constexpr size_t kSharedPalettes = 32;

std::vector<QPalette>& sharedPalettes() {
  static std::vector<QPalette> palettes;
  return palettes;
}

constexpr qsizetype kSharedIcons = 32;

QHash<QString, QIcon>& sharedIcons() {
  static QHash<QString, QIcon> icons;
  return icons;
}

}  // namespace

QPalette WindowStyle::sharedPalette(const QPalette& palette) {
  std::vector<QPalette>& kept = sharedPalettes();
  auto same = std::find(kept.begin(), kept.end(), palette);  // compares every brush
  if (same == kept.end()) {
    if (kept.size() >= kSharedPalettes) return palette;
    kept.push_back(palette);
    same = kept.end() - 1;
  }
  QPalette shared = *same;
  // Not part of the cache key or of equality, but the styles read colours through it.
  shared.setCurrentColorGroup(palette.currentColorGroup());
  return shared;
}

QIcon WindowStyle::sharedIcon(const QString& key, const std::function<QIcon()>& draw) {
  QHash<QString, QIcon>& kept = sharedIcons();
  const auto found = kept.constFind(key);
  if (found != kept.constEnd()) return *found;
  QIcon icon = draw();
  if (kept.size() < kSharedIcons) kept.insert(key, icon);
  return icon;
}

void WindowStyle::forgetShared() {
  sharedIcons().clear();
  sharedPalettes().clear();
}

QFont WindowStyle::eightPoint(bool bold) {
  QFont font(QStringLiteral("MS Sans Serif"), 8);
  font.setBold(bold);
  return font;
}

void WindowStyle::setColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(role, colour);
  widget->setPalette(palette);
}

void WindowStyle::paintWhite(QWidget* widget) {
  setColour(widget, QPalette::Window, Qt::white);
  widget->setAutoFillBackground(true);
}

}

namespace tarvo {

QIcon WindowStyle::standardIcon(const QWidget* widget, QStyle::StandardPixmap which) {
  return QIcon(new DeferredStandardIcon(widget, which));
}

}
