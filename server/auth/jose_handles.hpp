#pragma once
// Owning handles for the JOSE library's objects, each released the library's way.
#include <cjose/cjose.h>

#include <memory>

namespace tavrel::auth {

struct JwkDeleter {
  void operator()(cjose_jwk_t* p) const { cjose_jwk_release(p); }
};
struct HeaderDeleter {
  void operator()(cjose_header_t* p) const { cjose_header_release(p); }
};
struct JweDeleter {
  void operator()(cjose_jwe_t* p) const { cjose_jwe_release(p); }
};
struct JwsDeleter {
  void operator()(cjose_jws_t* p) const { cjose_jws_release(p); }
};
struct JoseFreeDeleter {
  void operator()(void* p) const { cjose_get_dealloc()(p); }
};

}  // namespace tavrel::auth
