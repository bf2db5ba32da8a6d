/*
 * Hands a paint job to Qt's global pool while the caller blocks, and tells whether a painter draws
 * into an image.
 */
#include "ui/look/kolam_lukis.hpp"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <exception>

namespace kavreno::ui {

void lukis_di_pool(const std::function<void()>& kerja) {
    QThreadPool* pool = QThreadPool::globalInstance();
    // A pool thread that waited for another could block for good once all of them were waiting.
    if (pool == nullptr || pool->contains(QThread::currentThread())) {
        kerja();
        return;
    }
    QSemaphore selesai;
    std::exception_ptr galat;
    pool->start([&] {
        // An exception must not skip the release, or the caller would wait forever.
        try {
            kerja();
        } catch (...) {
            galat = std::current_exception();
        }
        selesai.release();
    });
    selesai.acquire();
    if (galat) std::rethrow_exception(galat);
}

bool pelukis_gambar_raster(const QPainter& p) {
    const QPaintEngine* e = p.paintEngine();
    if (e == nullptr || !p.isActive() || e->type() != QPaintEngine::Raster) return false;
    const QPaintDevice* d = e->paintDevice();
    return d != nullptr && d->devType() == QInternal::Image;
}

}  // namespace kavreno::ui
