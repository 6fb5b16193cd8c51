#pragma once
// The framework's window: message handlers the host calls, and invalidation state.
#include "platform/Types.h"

class CWnd {
 public:
  virtual ~CWnd() = default;

  // Creation handler: 0 to go on, -1 to fail the creation.
  virtual int OnCreate() { return 0; }
  virtual void OnSize(UINT nType, int cx, int cy);
  virtual void OnDestroy() {}

  // Marks the whole client area for repainting, with or without erasing it first.
  void Invalidate(BOOL bErase = TRUE);
  void Validate();
  bool IsInvalid() const { return m_bInvalid; }
  bool EraseRequested() const { return m_bErase; }

  int ClientWidth() const { return m_cxWindow; }
  int ClientHeight() const { return m_cyWindow; }

 private:
  bool m_bInvalid = false;
  bool m_bErase = false;
  int m_cxWindow = 0;
  int m_cyWindow = 0;
};
