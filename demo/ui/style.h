// Fonts and colours the client draws with.
#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>
#include <cstdint>

namespace orvex::client::ui {

// "微软雅黑" where it exists; on Linux the CJK fonts that stand in for it.
QFont UiFont(int pointSize, bool bold = false);

// A row colour value (0x00BBGGRR, as the rows carry it) as a colour.
inline QColor RowColor(std::uint32_t bgr) {
  return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF), static_cast<int>((bgr >> 16) & 0xFF));
}

namespace colors {
inline const QColor kGold(223, 186, 9);
inline const QColor kCyan(0, 255, 255);
inline const QColor kLight(236, 236, 236);
inline const QColor kSilver(192, 192, 192);
inline const QColor kGrey(156, 156, 156);
inline const QColor kRed(254, 48, 47);
inline const QColor kGreen(72, 219, 97);
inline const QColor kWhite(255, 255, 255);
inline const QColor kLine(38, 40, 52);
}  // namespace colors

// Red above the reference, green below, grey within 1e-7.
QColor CompareColor(double value, double reference);

// Puts a control at a fixed place of its parent, under the name the window gives it.
template <class W>
W* Place(QWidget* parent, const char* name, int x, int y, int w, int h, W* widget) {
  widget->setParent(parent);
  widget->setObjectName(name);
  widget->setGeometry(x, y, w, h);
  return widget;
}

}  // namespace orvex::client::ui
