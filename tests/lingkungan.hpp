// A test helper that sets an environment variable for one scope (the worker-pool switch, for
// example) and puts the old value back when the scope ends.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace kavreno::test {

class Env {
public:
    // nilai null: the variable is unset for the scope.
    Env(const char* nama, const char* nilai) : nama_(nama) {
        if (const char* v = std::getenv(nama)) lama_ = v;
        if (nilai)
            ::setenv(nama, nilai, 1);
        else
            ::unsetenv(nama);
    }
    ~Env() {
        if (lama_)
            ::setenv(nama_, lama_->c_str(), 1);
        else
            ::unsetenv(nama_);
    }
    Env(const Env&) = delete;
    Env& operator=(const Env&) = delete;

private:
    const char* nama_;
    std::optional<std::string> lama_;
};

}  // namespace kavreno::test
