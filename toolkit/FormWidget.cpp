#include "FormWidget.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include "QtControlImpl.h"
#include "TForm.h"

namespace {
// On the sharing window: a QPointer to the form's window, which turns null
// when the form goes.
constexpr const char* kKeyFormProperty = "jinglerKeyForm";
}  // namespace

QWidget* FormWidget(TForm* form) {
  if (form == nullptr || form->Impl() == nullptr) return nullptr;
  return form->Impl()->widget->window();
}

void ShareFormKeys(QWidget* window, TForm* form) {
  if (window == nullptr) return;
  window->setProperty(kKeyFormProperty, QVariant::fromValue(QPointer<QWidget>(FormWidget(form))));
}

namespace tk {

TForm* FormOf(const QWidget* widget) {
  if (!widget) return nullptr;
  const QWidget* window = widget->window();
  // A control's own pop-up (a combo box's open list) belongs to the form
  // of the control.
  while (window->windowType() == Qt::Popup && window->parentWidget())
    window = window->parentWidget()->window();
  return dynamic_cast<TForm*>(ControlOf(window));
}

TForm* KeySharingForm(const QWidget* window) {
  if (window == nullptr) return nullptr;
  const QVariant value = window->property(kKeyFormProperty);
  if (!value.isValid()) return nullptr;
  const QPointer<QWidget> formWindow = value.value<QPointer<QWidget>>();
  return formWindow ? FormOf(formWindow) : nullptr;
}

}  // namespace tk
