/*
 * Assignment falls back in two steps. Assign hands a non-null source to that source's AssignTo,
 * and the base AssignTo throws EConvertError naming both classes. A subclass therefore accepts a
 * pairing by overriding either side.
 */
#include <vantir/framework/Persistent.h>

#include <vantir/framework/ClassBuilder.h>
#include <vantir/framework/Consts.h>
#include <vantir/framework/SysUtils.h>

VANTIR_DEFINE_CLASS(TPersistent, TObject, [](auto&) {})

void TPersistent::Assign(TPersistent* source) {
  if (source) {
    source->AssignTo(this);
    return;
  }
  throw EConvertError(Format(SAssignError, "nil", ClassName()));
}

void TPersistent::AssignTo(TPersistent* dest) {
  // Neither side knows the other.
  const std::string from = ClassName();
  const std::string to = dest ? dest->ClassName() : std::string("nil");
  throw EConvertError(Format(SAssignError, from, to));
}

void TPersistent::DefineProperties(TFiler&) {}

std::string TPersistent::GetNamePath() { return ClassName(); }
