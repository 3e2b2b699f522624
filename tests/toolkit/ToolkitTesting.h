// Small helpers shared by the toolkit's tests: a record of handler runs and
// a form that is shown and goes away with the test.
#pragma once

#include <QCoreApplication>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Events.h"
#include "TForm.h"
#include "TUserInput.h"

// The handler runs a test saw, in order, by name.
struct RunLog {
  std::vector<std::string> runs;

  TNotifyEvent Note(const std::string& name) {
    return [this, name](TObject*) { runs.push_back(name); };
  }
  int Count(const std::string& name) const {
    int n = 0;
    for (const auto& r : runs) n += r == name;
    return n;
  }
};

// A visible form of the given client size, destroyed at the end of scope.
inline std::unique_ptr<TForm> ShownForm(int width = 240, int height = 160) {
  auto form = std::make_unique<TForm>();
  form->SetClientSize(width, height);
  form->SetPosition(TPosition::poDesigned);
  form->SetDesignPosition(10, 10);
  form->Show();
  TUserInput::Wait(1);
  return form;
}

// Runs `step` from the event loop that is running once the current handler
// has returned (a modal run's own loop, after it has dealt with what the
// handler did).
inline void Later(std::function<void()> step) {
  QTimer::singleShot(0, QCoreApplication::instance(), std::move(step));
}
