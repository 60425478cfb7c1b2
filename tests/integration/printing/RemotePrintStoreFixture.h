#pragma once

#include "StoreFixture.h"
#include "printing/RemotePrintStore.h"

#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <iterator>
#include <set>
#include <string>

// Helpers of the store tests.
namespace store_test {

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::filesystem::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// A document of the given size in which every byte value occurs, in no simple repeating order.
inline std::string EveryByteDocument(std::size_t size) {
    std::string document(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        document[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
    }
    return document;
}

// Walks the open query to its end, collecting one field of every row.
inline std::set<std::string> Walk(DatabaseQuery& query, const char* field) {
    std::set<std::string> values;
    for (; !query.Eof(); query.Next()) {
        values.insert(query.FieldByName(field).AsString());
    }
    return values;
}

inline const char* kJobsWithoutKey = "SELECT * FROM impressoes_remotas_sem_chave\n"
                                     "WHERE\n"
                                     "CNPJ=:CNPJ\n"
                                     "AND\n"
                                     "COMPUTADOR=:COMPUTADOR\n"
                                     "AND\n"
                                     "IMPRIMIR='S'";

} // namespace store_test

class RemotePrintStoreTest : public StoreFixture {
protected:
    RemotePrintStore m_store;

    // The steps every operation starts with: open, close the query, set the parameters.
    void start(DatabaseQuery& query, const std::string& cnpj, const std::string& computador) {
        m_store.DBConexaoServidorMobile.Open();
        query.Close();
        query.ParamByName("CNPJ") = cnpj;
        query.ParamByName("COMPUTADOR") = computador;
    }

    void finish(DatabaseQuery& query) {
        query.Close();
        m_store.DBConexaoServidorMobile.Close();
    }
};
