// Toolkit-private: a length limit on typing that leaves texts set from code
// alone (QLineEdit's own maxLength cuts those too).
#pragma once

#include <QLineEdit>
#include <QValidator>

class QtTypingLimit : public QValidator {
 public:
  QtTypingLimit(QLineEdit* edit, int limit) : QValidator(edit), edit_(edit), limit_(limit) {}
  void SetLimit(int limit) { limit_ = limit; }

  // Refuses an edit that would make the text longer than the limit, unless
  // it does not lengthen the text (a longer text set from code can still be
  // shortened or overtyped).
  State validate(QString& input, int&) const override {
    if (limit_ > 0 && input.size() > limit_ && input.size() > edit_->text().size())
      return Invalid;
    return Acceptable;
  }

 private:
  QLineEdit* edit_;
  int limit_;
};
