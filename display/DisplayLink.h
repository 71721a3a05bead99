#pragma once
// The link from a component that draws through a display to that display: the
// component's notice handler moves with the link, and a display freed without a
// notice is forgotten without being asked anything.
#include <utility>

#include <vantir/display/DXDraw.h>
#include <vantir/framework/Component.h>

class TDisplayLink {
 public:
  TDisplayLink(TComponent* Owner, TDXDrawNotifyEvent Handler)
      : owner_(Owner), handler_(std::move(Handler)) {}
  TDisplayLink(const TDisplayLink&) = delete;
  TDisplayLink& operator=(const TDisplayLink&) = delete;

  TCustomDXDraw* Display() const { return display_; }
  // Removes the handler from the old display (a running one answers with
  // dnFinalizing) and registers it with the new one (which answers with its state).
  void SetDisplay(TCustomDXDraw* value);
  // For the owner's Notification: true when the component removed was the display,
  // which is then forgotten.
  bool Dropped(TComponent* Component, TOperation Operation);

 private:
  TComponent* owner_;
  TDXDrawNotifyEvent handler_;
  TCustomDXDraw* display_ = nullptr;
};
