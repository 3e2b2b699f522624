// Base of every visible part of a form. Positions and sizes are design
// pixels at 96 dpi, relative to the parent's client area; the toolkit scales
// them on high-density screens.
//
// A control is created with its parent (a form, a panel) and owned by it.
#pragma once

#include <memory>
#include <string>

#include "Events.h"
#include "TComponent.h"
#include "TFont.h"

class TForm;
struct TControlImpl;  // toolkit-private: the platform widget behind the control

class TControl : public TComponent {
 public:
  ~TControl() override;

  void SetBounds(int left, int top, int width, int height);
  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;

  bool Enabled() const;
  void SetEnabled(bool enabled);
  bool Visible() const;
  void SetVisible(bool visible);

  // 0 = none: F1 then uses the nearest enclosing control or form with one.
  int HelpContext() const;
  void SetHelpContext(int context);

  // Position in the parent's tab order; -1 = not a tab stop.
  int TabOrder() const;
  void SetTabOrder(int order);

  const TFont& Font() const;
  void SetFont(const TFont& font);

  // What assistive technology reads for the control: its name ("Slot 3
  // edit") and a longer description. Empty: the platform's own (a caption).
  std::string AccessibleName() const;
  void SetAccessibleName(const std::string& name);
  std::string AccessibleDescription() const;
  void SetAccessibleDescription(const std::string& description);
  // The tooltip shown when the mouse rests on the control; empty for none.
  std::string Hint() const;
  void SetHint(const std::string& hint);

  void SetFocus();
  bool Focused() const;

  TControl* Parent() const;
  TForm* OwnerForm() const;  // the form the control lives on (itself for a form)

  TControlImpl* Impl() const { return impl_.get(); }

 protected:
  explicit TControl(std::unique_ptr<TControlImpl> impl, TControl* parent);

 private:
  std::unique_ptr<TControlImpl> impl_;
  TControl* parent_;
};
