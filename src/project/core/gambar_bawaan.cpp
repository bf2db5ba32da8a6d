#include "gambar_bawaan.hpp"

#include "json_access.hpp"

namespace kavreno::project {

const Json& GAMBAR_BAWAAN() {
    static const Json d = [] {
        Json g = Json::object();
        g["hatch"] = true;
        g["soil_names"] = true;
        g["points"] = false;
        g["coords"] = false;
        g["interface_numbers"] = false;
        g["reinf_numbers"] = false;
        g["load_values"] = false;
        g["text_size"] = 1.0;
        g["grid"] = 1.0;
        g["grid_z"] = 1.0;
        g["show_grid"] = true;
        g["snap"] = true;
        g["legend"] = false;
        g["reinf_forces"] = true;
        g["reinf_force_style"] = "ordinates";
        return g;
    }();
    return d;
}

Json atur_gambar(const Json& project) {
    Json hasil = GAMBAR_BAWAAN();
    const Json* d = cari(project, "drawing");
    if (!d || !benar(*d)) return hasil;
    if (!d->is_object()) throw kavreno::TypeError("the drawing settings must be a record, not " + std::string(nama_jenis(*d)));
    for (auto it = d->begin(); it != d->end(); ++it) hasil[it.key()] = *it;
    return hasil;
}

}  // namespace kavreno::project
