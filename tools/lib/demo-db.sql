-- Sample shop database for ./run --demo. Every value derives from a row
-- number, so each load yields the same content.

SET NAMES utf8mb4;
SET time_zone = '+00:00';
SET SESSION max_recursive_iterations = 100000;

DROP DATABASE IF EXISTS pellory_demo;
CREATE DATABASE pellory_demo CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci;
USE pellory_demo;

-- Row numbers 1..5000 to generate from; dropped at the end.
CREATE TABLE seq (n INT PRIMARY KEY);
INSERT INTO seq (n)
WITH RECURSIVE r (n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 5000)
SELECT n FROM r;

CREATE TABLE categories (
  id INT PRIMARY KEY,
  parent_id INT NULL,
  name VARCHAR(64) NOT NULL,
  CONSTRAINT fk_categories_parent FOREIGN KEY (parent_id) REFERENCES categories (id)
) COMMENT = 'Product categories, two levels';

INSERT INTO categories (id, parent_id, name) VALUES
  (1, NULL, 'Books'), (2, NULL, 'Kitchen'), (3, NULL, 'Garden'), (4, NULL, 'Électronique'),
  (5, 1, 'Novels'), (6, 1, 'Cookbooks'), (7, 2, 'Knives'), (8, 2, 'Cookware'),
  (9, 3, 'Seeds'), (10, 3, 'Tools'), (11, 4, 'Audio'), (12, 4, '配件');

CREATE TABLE customers (
  id INT AUTO_INCREMENT PRIMARY KEY,
  email VARCHAR(255) NOT NULL,
  full_name VARCHAR(100) NOT NULL,
  country CHAR(2) NOT NULL,
  birth_date DATE NULL,
  is_active BOOLEAN NOT NULL DEFAULT TRUE,
  loyalty_points BIGINT UNSIGNED NOT NULL DEFAULT 0,
  notes TEXT NULL,
  created_at DATETIME NOT NULL,
  updated_at TIMESTAMP NULL DEFAULT NULL,
  UNIQUE KEY uq_customers_email (email),
  KEY ix_customers_country (country)
) COMMENT = 'People who place orders';

INSERT INTO customers
  (id, email, full_name, country, birth_date, is_active, loyalty_points, notes, created_at, updated_at)
SELECT
  n,
  CONCAT('customer', LPAD(n, 4, '0'), '@example.', ELT(1 + n % 3, 'com', 'org', 'net')),
  CONCAT(
    ELT(1 + n % 20, 'Ana', 'Björn', 'Chloé', 'Dmitri', 'Émilie', 'François', 'Grace', 'Håkon',
        'Ingrid', 'José', 'Kenji', 'Łukasz', 'María', 'Анна', 'Øyvind', '美咲', 'Renée', 'Søren',
        'Zoë', 'Αλέξης'),
    ' ',
    ELT(1 + (n * 7) % 15, 'Smith', 'Müller', 'García', 'Nguyễn', 'O''Brien', 'Kowalski', 'Dubois',
        'Andersson', 'Rossi', 'Иванова', '田中', 'Novák', 'Öztürk', 'Silva', 'Papadopoulos')),
  ELT(1 + n % 10, 'US', 'DE', 'FR', 'ES', 'PL', 'JP', 'SE', 'GR', 'BR', 'VN'),
  IF(n % 7 = 0, NULL, DATE '1950-01-01' + INTERVAL (n * 7919) % 20000 DAY),
  n % 9 <> 0,
  CASE WHEN n % 50 = 0 THEN 18446744073709551615 - n ELSE (n * 2654435761) % 100000 END,
  CASE
    WHEN n % 4 = 0 THEN NULL
    WHEN n % 4 = 1 THEN ''
    WHEN n % 4 = 2 THEN CONCAT('Prefers delivery after ', 8 + n % 10, ':00.\nCall before arriving.')
    ELSE CONCAT('VIP since ', 2000 + n % 24, ' — handle with care ✓')
  END,
  TIMESTAMP '2021-01-01 00:00:00' + INTERVAL (n * 104729) % (3 * 365 * 86400) SECOND,
  IF(n % 3 = 0, NULL, TIMESTAMP '2024-01-01 00:00:00' + INTERVAL (n * 7727) % (300 * 86400) SECOND)
FROM seq WHERE n <= 500;

CREATE TABLE products (
  id INT AUTO_INCREMENT PRIMARY KEY,
  sku VARCHAR(32) NOT NULL,
  name VARCHAR(200) NOT NULL,
  category_id INT NOT NULL,
  price DECIMAL(10, 2) NOT NULL,
  weight_kg DOUBLE NULL,
  status ENUM('active', 'discontinued', 'draft') NOT NULL DEFAULT 'active',
  attributes JSON NULL,
  checksum VARBINARY(32) NOT NULL,
  thumbnail BLOB NULL,
  created_at DATETIME NOT NULL,
  UNIQUE KEY uq_products_sku (sku),
  CONSTRAINT fk_products_category FOREIGN KEY (category_id) REFERENCES categories (id)
) COMMENT = 'Things for sale';

INSERT INTO products
  (id, sku, name, category_id, price, weight_kg, status, attributes, checksum, thumbnail, created_at)
SELECT
  n,
  CONCAT('SKU-', LPAD(HEX(n * 4099), 6, '0')),
  CONCAT(ELT(1 + (n * 3) % 8, 'Classic', 'Deluxe', 'Compact', 'Große', 'Petit', 'Eco', 'Pro', 'Mini'), ' ',
         ELT(1 + n % 8, 'novel', 'cookbook', 'chef''s knife', 'frying pan', 'seed pack', 'spade',
             'headphones', 'USB-C cable'), ' #', n),
  5 + n % 8,
  ROUND(0.99 + ((n * 7907) % 50000) / 100, 2),
  IF(n % 11 = 0, NULL, ROUND(0.05 + ((n * 37) % 5000) / 137, 3)),
  ELT(1 + IF(n % 10 = 0, 1, IF(n % 17 = 0, 2, 0)), 'active', 'discontinued', 'draft'),
  IF(n % 6 = 0, NULL, JSON_OBJECT(
    'color', ELT(1 + n % 5, 'red', 'green', 'blue', 'noir', 'weiß'),
    'sizes', JSON_ARRAY('S', 'M', IF(n % 2 = 0, 'L', 'XL')),
    'dimensions', JSON_OBJECT('w', n % 40 + 1, 'h', n % 25 + 1, 'unit', 'cm'),
    'fragile', n % 4 = 0)),
  UNHEX(SHA2(CONCAT('product-', n), 256)),
  IF(n % 5 = 0, CONCAT(UNHEX('89504E470D0A1A0A'), UNHEX(SHA2(n, 512)), UNHEX('0000FF00')), NULL),
  TIMESTAMP '2020-06-01 09:00:00' + INTERVAL n * 3 DAY + INTERVAL (n * 611) % 86400 SECOND
FROM seq WHERE n <= 200;

CREATE TABLE orders (
  id INT AUTO_INCREMENT PRIMARY KEY,
  customer_id INT NOT NULL,
  external_ref BIGINT UNSIGNED NOT NULL COMMENT 'Payment provider id; above the signed range',
  status ENUM('pending', 'paid', 'shipped', 'cancelled', 'refunded') NOT NULL,
  ordered_at DATETIME NOT NULL,
  shipped_at DATETIME NULL,
  total DECIMAL(12, 2) NOT NULL DEFAULT 0,
  shipping_address TEXT NOT NULL,
  metadata JSON NULL,
  KEY ix_orders_ordered_at (ordered_at),
  CONSTRAINT fk_orders_customer FOREIGN KEY (customer_id) REFERENCES customers (id)
) COMMENT = 'One checkout each';

INSERT INTO orders
  (id, customer_id, external_ref, status, ordered_at, shipped_at, shipping_address, metadata)
SELECT
  n,
  1 + (n * 13) % 500,
  10000000000000000000 + n * 1234567,
  ELT(1 + (n * 5) % 7, 'paid', 'shipped', 'shipped', 'pending', 'shipped', 'cancelled', 'refunded'),
  TIMESTAMP '2023-01-01 08:00:00' + INTERVAL (n * 15511) % (700 * 86400) SECOND,
  NULL,
  CONCAT(n * 3 % 200 + 1, ' ', ELT(1 + n % 6, 'Main Street', 'Hauptstraße', 'Rue de la Paix',
         'ulica Długa', '銀座通り', 'Calle Mayor'), '\n', ELT(1 + n % 6, 'Springfield', 'München',
         'Paris', 'Gdańsk', '東京', 'Madrid')),
  IF(n % 4 = 0, NULL, JSON_OBJECT('channel', ELT(1 + n % 3, 'web', 'app', 'phone'),
                                  'coupon', IF(n % 10 = 1, CONCAT('SAVE', n % 30), NULL),
                                  'gift', n % 8 = 3))
FROM seq WHERE n <= 2000;

UPDATE orders SET shipped_at = ordered_at + INTERVAL 1 + id % 5 DAY + INTERVAL id % 7 HOUR
WHERE status IN ('shipped', 'refunded');

CREATE TABLE order_items (
  order_id INT NOT NULL,
  line_no SMALLINT NOT NULL,
  product_id INT NOT NULL,
  quantity SMALLINT UNSIGNED NOT NULL,
  unit_price DECIMAL(10, 2) NOT NULL,
  discount DOUBLE NULL COMMENT 'Fraction of the line price, 0..1',
  PRIMARY KEY (order_id, line_no),
  KEY ix_order_items_product (product_id),
  CONSTRAINT fk_order_items_order FOREIGN KEY (order_id) REFERENCES orders (id) ON DELETE CASCADE,
  CONSTRAINT fk_order_items_product FOREIGN KEY (product_id) REFERENCES products (id)
) COMMENT = 'Lines of an order';

-- One to four lines per order.
INSERT INTO order_items (order_id, line_no, product_id, quantity, unit_price, discount)
SELECT o.id, l.n, p.id, 1 + (o.id + l.n * 3) % 5, p.price,
       IF((o.id + l.n) % 5 = 0, ROUND(((o.id * l.n) % 30) / 100, 2), NULL)
FROM orders o
JOIN seq l ON l.n <= 1 + (o.id * 7) % 4
JOIN products p ON p.id = 1 + (o.id * 31 + l.n * 17) % 200;

UPDATE orders o
JOIN (SELECT order_id, ROUND(SUM(quantity * unit_price * (1 - COALESCE(discount, 0))), 2) AS s
      FROM order_items GROUP BY order_id) t ON t.order_id = o.id
SET o.total = t.s;

DROP TABLE seq;

CREATE VIEW customer_order_summary AS
SELECT c.id AS customer_id, c.full_name, c.country,
       COUNT(o.id) AS order_count,
       COALESCE(SUM(o.total), 0) AS total_spent,
       MAX(o.ordered_at) AS last_order_at
FROM customers c
LEFT JOIN orders o ON o.customer_id = c.id AND o.status <> 'cancelled'
GROUP BY c.id, c.full_name, c.country;

CREATE VIEW product_sales AS
SELECT p.id AS product_id, p.sku, p.name, cat.name AS category,
       COALESCE(SUM(i.quantity), 0) AS units_sold
FROM products p
JOIN categories cat ON cat.id = p.category_id
LEFT JOIN order_items i ON i.product_id = p.id
GROUP BY p.id, p.sku, p.name, cat.name;
