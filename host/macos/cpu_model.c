/* The processor-feature record that clang's __builtin_cpu_supports reads.
 * Xcode's clang links it from its compiler runtime; a cross build without
 * that runtime links this one instead. Every feature reads as absent, so the
 * modules run their baseline (SSE2) path, which gives the same results as any
 * other path. Linked from a static library: pulled in only when referenced. */
struct ProcessorModel {
  unsigned int vendor;
  unsigned int type;
  unsigned int subtype;
  unsigned int features[1];
};

__attribute__((visibility("hidden"))) struct ProcessorModel __cpu_model = {0, 0, 0, {0}};
