/*
 * Shows a picture, unscaled, at the top left of a QLabel that never takes the focus; a load that
 * fails leaves the earlier picture in place.
 */
#include "TImage.h"

#include <QLabel>
#include <QPixmap>

#include "QtControlImpl.h"

TImage::TImage(TControl* parent) : TControl(std::make_unique<TControlImpl>(new QLabel), parent) {
  auto* w = static_cast<QLabel*>(Impl()->widget);
  w->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  w->setFocusPolicy(Qt::NoFocus);
  Impl()->tabOrder = -1;
}

bool TImage::LoadPicture(const std::string& path) {
  QPixmap pixmap;
  if (!pixmap.load(QString::fromStdString(path))) return false;
  static_cast<QLabel*>(Impl()->widget)->setPixmap(pixmap);
  return true;
}
