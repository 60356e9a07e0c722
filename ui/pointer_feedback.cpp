// Pointer feedback: the status panel rises under the pointer, and each settings button shows
// a normal, hover or pressed look by which of its three stacked pictures is visible. The
// handlers read none of their arguments; which element receives an event, and whether a
// press holds the pointer, is the framework's dispatch, so the bindings below decide how
// the left and right settings buttons and the mouse buttons differ.
#include "framework/panel.h"
#include "ui/tform1.h"

namespace ui {

namespace {

// Adapters from the framework's event signatures to handlers that take nothing.
fw::MouseMoveEvent OnMove(TForm1* form, void (TForm1::*handler)()) {
  return [form, handler](int, int) { (form->*handler)(); };
}
fw::MouseEvent OnButton(TForm1* form, void (TForm1::*handler)()) {
  return [form, handler](fw::MouseButton, int, int) { (form->*handler)(); };
}

}  // namespace

void TForm1::BindPointerFeedback() {
  Panel1.OnMouseMove = OnMove(this, &TForm1::Panel1MouseMove);
  Label3.OnMouseMove = OnMove(this, &TForm1::Panel1MouseMove);

  OnMouseMove = OnMove(this, &TForm1::FormMouseMove);
  for (fw::Control* c : {static_cast<fw::Control*>(&Image10), static_cast<fw::Control*>(&Image11),
                         static_cast<fw::Control*>(&Image12), static_cast<fw::Control*>(&Image13),
                         static_cast<fw::Control*>(&Image14), static_cast<fw::Control*>(&Image20),
                         static_cast<fw::Control*>(&CheckBox1), static_cast<fw::Control*>(&CheckBox2)})
    c->OnMouseMove = OnMove(this, &TForm1::FormMouseMove);

  Image15.OnMouseMove = OnMove(this, &TForm1::Image15MouseMove);
  Image16.OnMouseMove = OnMove(this, &TForm1::Image16MouseMove);

  // Left button: the hover look takes the press and, holding the pointer, the release too.
  // Its pressed look Image19 answers a release that reaches it directly (right or middle
  // button); the right button's pressed look Image20 has no release handler at all.
  Image17.OnMouseDown = OnButton(this, &TForm1::Image17MouseDown);
  Image17.OnMouseUp = OnButton(this, &TForm1::Image19MouseUp);
  Image19.OnMouseUp = OnButton(this, &TForm1::Image19MouseUp);
  Image18.OnMouseDown = OnButton(this, &TForm1::Image18MouseDown);
  Image18.OnMouseUp = OnButton(this, &TForm1::Image18MouseUp);

  Panel1.OnClick = [this] { Panel1Click(); };
  Label3.OnMouseDown = OnButton(this, &TForm1::Label3MouseDown);
}

void TForm1::RaiseStatusPanel() {
  if (Panel1.BevelInner() == fw::Bevel::bvNone) Panel1.SetBevelInner(fw::Bevel::bvRaised);
}

void TForm1::FlattenStatusPanel() {
  if (Panel1.BevelInner() == fw::Bevel::bvRaised) Panel1.SetBevelInner(fw::Bevel::bvNone);
}

void TForm1::ResetSettingsButtons() {
  Image15.SetVisible(true);
  Image17.SetVisible(false);
  Image19.SetVisible(false);
  Image16.SetVisible(true);
  Image18.SetVisible(false);
  Image20.SetVisible(false);
}

void TForm1::Panel1MouseMove() {
  RaiseStatusPanel();
  ResetSettingsButtons();
}

void TForm1::FormMouseMove() {
  FlattenStatusPanel();
  ResetSettingsButtons();
}

void TForm1::Image15MouseMove() {
  Image15.SetVisible(false);
  Image19.SetVisible(false);
  Image17.SetVisible(true);
  FlattenStatusPanel();
}

void TForm1::Image16MouseMove() {
  Image16.SetVisible(false);
  Image20.SetVisible(false);
  Image18.SetVisible(true);
  FlattenStatusPanel();
}

void TForm1::Image17MouseDown() {
  Image19.SetVisible(true);
  Image17.SetVisible(false);
}

void TForm1::Image19MouseUp() {
  Image17.SetVisible(true);
  Image19.SetVisible(false);
}

void TForm1::Image18MouseDown() {
  Image20.SetVisible(true);
  Image18.SetVisible(false);
}

void TForm1::Image18MouseUp() {
  Image18.SetVisible(true);
  Image20.SetVisible(false);
}

void TForm1::Panel1Click() {
  FlattenStatusPanel();
}

void TForm1::Label3MouseDown() {
  FlattenStatusPanel();
}

}  // namespace ui
