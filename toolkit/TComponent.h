// A named part of a form with a free integer Tag the program uses to tell
// the rows of a column apart.
#pragma once

#include <string>

#include "TObject.h"

class TComponent : public TObject {
 public:
  int Tag() const { return tag_; }
  void SetTag(int tag) { tag_ = tag; }
  const std::string& Name() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }

 private:
  int tag_ = 0;
  std::string name_;
};
