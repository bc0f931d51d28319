/*
 * Builds the pieces the pages share: a font with fallbacks, tone colours, named controls and the
 * bar-above-list layout. Controls are created without a parent and gain an owner once their layout
 * is installed on a widget, as Bar and LayOutListPage do.
 */
#include "demo/ui/style.h"

#include <QStringList>
#include <QVBoxLayout>

namespace orvex::client::ui {

QFont UiFont(int pointSize, bool bold) {
  QFont font;
  font.setFamilies(QStringList{"微软雅黑", "Microsoft YaHei", "Noto Sans CJK SC", "WenQuanYi Micro Hei", "Noto Sans"});
  font.setPointSize(pointSize);
  font.setBold(bold);
  return font;
}

QColor ToneColor(Tone tone) {
  switch (tone) {
    case Tone::Up:
    case Tone::Red:
      return colors::kRed;
    case Tone::Down:
    case Tone::Green:
      return colors::kGreen;
    case Tone::White:
      return colors::kWhite;
    case Tone::Gold:
      return colors::kGold;
    // Any tone not named above ends up grey, including one added to the enum later.
    default:
      return colors::kGrey;
  }
}

QPushButton* MakeButton(const char* name, const char* caption) {
  auto* b = new QPushButton(caption);
  b->setObjectName(name);
  return b;
}

QLineEdit* MakeEdit(const char* name, const QString& text, int width) {
  auto* e = new QLineEdit(text);
  e->setObjectName(name);
  e->setFixedWidth(width);
  return e;
}

QWidget* Bar(QLayout* controls) {
  auto* bar = new QWidget;
  // Overrides margins the caller set on the layout beforehand; set them on the returned widget
  // instead.
  controls->setContentsMargins(0, 0, 0, 0);
  bar->setLayout(controls);
  return bar;
}

void LayOutListPage(QWidget* page, QLayout* controls, QWidget* list, int controlsHeight) {
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(2, 0, 2, 2);
  layout->setSpacing(0);
  if (controls != nullptr) {
    QWidget* bar = Bar(controls);
    bar->setFixedHeight(controlsHeight);
    layout->addWidget(bar);
  }
  // The stretch gives the list all the height the fixed bar leaves.
  layout->addWidget(list, 1);
}

}  // namespace orvex::client::ui
