#include "pengekspor.hpp"

#include <atomic>

namespace kavreno::app {

namespace {

constinit std::atomic<PenulisPdf> penulis_pdf_{nullptr};
constinit std::atomic<SiapkanAplikasi> siapkan_aplikasi_{nullptr};

}  // namespace

void atur_penulis_pdf(PenulisPdf f) { penulis_pdf_.store(f); }

PenulisPdf penulis_pdf() { return penulis_pdf_.load(); }

void atur_aplikasi(SiapkanAplikasi f) { siapkan_aplikasi_.store(f); }

void siapkan_aplikasi() {
    if (SiapkanAplikasi f = siapkan_aplikasi_.load()) f();
}

}  // namespace kavreno::app
