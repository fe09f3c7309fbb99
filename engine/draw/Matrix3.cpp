/*
 * Builds draw transforms from a scaled linear part and a translation that scaling leaves alone, so
 * the two can be set in either order.
 */
#include "engine/draw/Matrix3.h"

Matrix3& Matrix3::operator=(const Matrix3& other)
{
    if (this != &other) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                m[i][j] = other.m[i][j];
    }
    return *this;
}

void Matrix3::SetIdentity()
{
    *this = Matrix3();
}

void Matrix3::SetTranslation(float tx, float ty)
{
    m[2][0] = tx;
    m[2][1] = ty;
    m[2][2] = 1.0f;
}

Matrix3 Matrix3::Multiply(const Matrix3& a, const Matrix3& b)
{
    Matrix3 r;
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j];
        r.m[i][2] = 0.0f;
    }
    for (int j = 0; j < 3; ++j)
        r.m[2][j] = a.m[2][j];
    return r;
}

void Matrix3::Scale(Matrix3& matrix, float sx, float sy)
{
    Matrix3 d;
    d.m[0][0] = sx;
    d.m[1][1] = sy;
    // Scales column 0 by sx and column 1 by sy: identity with translation (10, 20), scaled by (2,
    // 3), gets the diagonal 2, 3 and still moves by (10, 20).
    matrix = Multiply(matrix, d);
}
