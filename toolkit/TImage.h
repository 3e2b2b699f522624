// A picture.
#pragma once

#include <string>

#include "TControl.h"

class TImage : public TControl {
 public:
  explicit TImage(TControl* parent);

  // A PNG file or Qt resource path; false when it cannot be read.
  bool LoadPicture(const std::string& path);
};
