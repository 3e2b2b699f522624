#include "FormWidget.h"

#include <QWidget>

#include "QtControlImpl.h"
#include "TForm.h"

QWidget* FormWidget(TForm* form) {
  if (form == nullptr || form->Impl() == nullptr) return nullptr;
  return form->Impl()->widget->window();
}
