#pragma once
// 3 x 3 float matrix for draw transforms: row-major, row vectors. Rows 0 and 1
// hold the linear part (the image's x and y axes), row 2 the translation.

struct Matrix3
{
    float m[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};

    Matrix3() = default;
    Matrix3(const Matrix3& other) = default;
    Matrix3& operator=(const Matrix3& other);

    void SetIdentity();
    void SetTranslation(float tx, float ty);

    // Linear parts multiplied; the result keeps a's translation as it is
    // (b's translation is ignored).
    static Matrix3 Multiply(const Matrix3& a, const Matrix3& b);
    // m = Multiply(m, diag(sx, sy, 1)); the translation stays.
    static void Scale(Matrix3& matrix, float sx, float sy);
    void Scale(float sx, float sy) { Scale(*this, sx, sy); }
};
