// Serialises the entry points with one another: registration and
// unregistration change the platform's table, the hooks and the native
// window together. The event paths never take it.
#pragma once

class RegistrationLock {
 public:
  RegistrationLock();
  ~RegistrationLock();
  RegistrationLock(const RegistrationLock&) = delete;
  RegistrationLock& operator=(const RegistrationLock&) = delete;
};
