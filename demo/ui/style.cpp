#include "demo/ui/style.h"

#include <QStringList>

namespace orvex::client::ui {

QFont UiFont(int pointSize, bool bold) {
  QFont font;
  font.setFamilies(QStringList{"微软雅黑", "Microsoft YaHei", "Noto Sans CJK SC", "WenQuanYi Micro Hei",
                               "Noto Sans"});
  font.setPointSize(pointSize);
  font.setBold(bold);
  return font;
}

QColor CompareColor(double value, double reference) {
  if (value - reference > 1e-7) return colors::kRed;
  if (reference - value > 1e-7) return colors::kGreen;
  return colors::kGrey;
}

}  // namespace orvex::client::ui
