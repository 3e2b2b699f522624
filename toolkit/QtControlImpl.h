// Toolkit-private: the Qt side of a control, and the helpers every control
// implementation shares. Never included by the layers above the toolkit.
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <string>
#include <vector>

#include "Colors.h"
#include "TFont.h"

class TComponent;
class TControl;
class TForm;

// The widget behind a control. Each control kind derives its own data from
// this in its .cpp file. The control owns the widget, its child controls and
// the components (timers, menus, dialogs) created with it as owner.
struct TControlImpl {
  explicit TControlImpl(QWidget* w) : widget(w), alive(w) {}
  virtual ~TControlImpl();
  TControlImpl(const TControlImpl&) = delete;
  TControlImpl& operator=(const TControlImpl&) = delete;

  // Where child controls' widgets go (a form's client area); the widget
  // itself when null.
  QWidget* Container() const { return container ? container : widget; }

  QWidget* widget;
  QPointer<QWidget> alive;  // null once Qt has deleted the widget
  QWidget* container = nullptr;
  TControl* control = nullptr;
  // The form, on a form's own data from the start of its constructor to the
  // end of its destructor (while the control is a form); null otherwise.
  TForm* form = nullptr;
  std::vector<TControl*> children;      // owned, in creation order
  std::vector<TComponent*> components;  // owned, in creation order

  int left = 0, top = 0, width = 0, height = 0;  // design pixels
  bool enabled = true;
  bool visible = true;
  int helpContext = 0;
  int tabOrder = -1;
  bool fontSet = false;
  TFont font;
};

namespace tk {

// The control a widget belongs to: the widget itself or, for the parts of a
// compound control (a combo box's edit line, a spin button's arrows), the
// nearest ancestor that is a control. Null when there is none.
TControl* ControlOf(const QWidget* widget);
// Marks `widget` as the platform side of `control`.
void Bind(QWidget* widget, TControl* control);

// Components created with an owner control belong to it and die with it.
// TControl.cpp implements these two, beside the destructor that deletes the
// components.
void OwnComponent(TControl* owner, TComponent* component);
void DisownComponent(TControl* owner, TComponent* component);

// Design pixels (96 dpi) to logical pixels. Qt's device-pixel ratio covers
// high-density screens; the factor is above 1 only where the platform
// reports a higher logical dpi instead.
int Scale(int designPixels);
int Unscale(int logicalPixels);

// The families that stand in for the layouts' fonts, from the Debian font
// packages the program depends on (fonts-liberation): "System" is drawn in
// a narrow sans that keeps the layouts' captions inside their boxes;
// "MS Sans Serif" and "Arial" in the sans metric-compatible with Arial.
inline const QString kSystemFamily = QStringLiteral("Liberation Sans Narrow");
inline const QString kSansFamily = QStringLiteral("Liberation Sans");
// The family a layout's font name is drawn in.
QString FamilyFor(const std::string& name);

// A program colour as Qt's: negative values are system colours.
QColor ToQColor(TColor color);
// The font drawn for a layout's font (see FamilyFor); the height is in
// design pixels (its magnitude).
QFont ToQFont(const TFont& font);
// Fills the widget's background with `color` (its Window and Button roles).
void PaintBackground(QWidget* widget, TColor color);
// Gives the widget's text `color` while it is enabled; disabled, it keeps
// the style's grey text, so that a disabled control looks disabled.
void SetTextColor(QWidget* widget, const QColor& color);

}  // namespace tk
