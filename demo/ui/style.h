// Fonts and colours the client draws with.
#pragma once

#include <QColor>
#include <QFont>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <cstdint>

#include "demo/core/trading_math.h"

namespace orvex::client::ui {

// "微软雅黑" where it exists; on Linux the CJK fonts that stand in for it.
QFont UiFont(int pointSize, bool bold = false);

// A row colour value (0x00BBGGRR, as the rows carry it) as a colour.
inline QColor RowColor(std::uint32_t bgr) {
  return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                static_cast<int>((bgr >> 16) & 0xFF));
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

// The colour of a figure's tone: red up, green down, grey flat, or its fixed colour.
QColor ToneColor(Tone tone);

// Puts a control at a fixed place of its parent, under the name the window gives it.
template <class W>
W* Place(QWidget* parent, const char* name, int x, int y, int w, int h, W* widget) {
  widget->setParent(parent);
  widget->setObjectName(name);
  widget->setGeometry(x, y, w, h);
  return widget;
}

// A button or an edit box under the name the window gives it.
QPushButton* MakeButton(const char* name, const char* caption);
QLineEdit* MakeEdit(const char* name, const QString& text, int width);
// A strip holding a row of controls, without margins.
QWidget* Bar(QLayout* controls);
// Lays a page out: a row of controls 34 pixels high (none when null) above its list.
void LayOutListPage(QWidget* page, QLayout* controls, QWidget* list, int controlsHeight = 34);

}  // namespace orvex::client::ui
