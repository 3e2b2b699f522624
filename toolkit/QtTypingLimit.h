// Toolkit-private: a length limit on typing that leaves texts set from code
// alone (QLineEdit's own maxLength cuts those too).
#pragma once

#include <QLineEdit>
#include <QValidator>

class QtTypingLimit : public QValidator {
 public:
  QtTypingLimit(QLineEdit* edit, int limit)
      : QValidator(edit), limit_(limit), length_(edit->text().size()) {
    // Qt validates the text after the edit; the length before it is kept
    // here, from every change that went through.
    QObject::connect(edit, &QLineEdit::textChanged, this,
                     [this](const QString& text) { length_ = text.size(); });
  }
  void SetLimit(int limit) { limit_ = limit; }

  // Refuses an edit that would make the text longer than the limit, unless
  // it does not lengthen the text (a longer text set from code can still be
  // shortened or overtyped). Qt takes a refused edit back.
  State validate(QString& input, int&) const override {
    if (limit_ > 0 && input.size() > limit_ && input.size() > length_) return Invalid;
    return Acceptable;
  }

 private:
  int limit_;
  qsizetype length_;
};
