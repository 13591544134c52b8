// The three definition files: system section, user globals, user fields.
#pragma once

#include "image/records.h"

namespace solvi {

class SolviContext;

void WriteSystemFile(SolviContext& context);
void WriteGlobalsFile(SolviContext& context);
void WriteFieldsFile(SolviContext& context);
bool IsSystemField(const SolviContext& context, const image::DefRecord& record);

}  // namespace solvi
